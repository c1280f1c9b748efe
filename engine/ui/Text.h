#pragma once
// A label. Laid out once per change of text, size, weight or wrap width (at
// the size it appears on screen) into glyph quads on the shared glyph atlas,
// so labels next to each other draw together. It is laid out again when the
// atlas started over a page it draws from.
//
// On a canvas that shares the atlas, a string shown unchanged since an
// earlier frame draws as one quad: its glyphs composed once into a picture
// on the atlas (shared by labels showing the same string, gone with its
// page when the atlas starts that page over). A string that changes every
// frame keeps drawing per glyph and leaves no pictures behind.
#include <string>
#include <vector>

#include "engine/render/GlyphAtlas.h"
#include "engine/render/TextRasterizer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
public:
    const std::string& text() const { return text_; }
    void setText(std::string t) { text_ = std::move(t); }
    float fontSize() const { return fontSize_; }
    void setFontSize(float s) { fontSize_ = s; }
    TextAnchor alignment() const { return alignment_; }
    void setAlignment(TextAnchor a) { alignment_ = a; }
    bool bold() const { return bold_; }
    void setBold(bool b) { bold_ = b; }
    // Wrap at the rectangle's width instead of running past it.
    bool wrap() const { return wrap_; }
    void setWrap(bool w) { wrap_ = w; }

    // Unwrapped width of the text in canvas units, for layout.
    float preferredWidth() const;
    float preferredHeight() const;
    // Width of the first n bytes of the text (caret placement).
    float widthOfPrefix(size_t bytes) const;
    // Clusters of the text no font has (drawn as nothing).
    int missingGlyphs() const { return missing_; }

    Text() { setRaycastTarget(false); }
    void populate(GraphicMesh& mesh, float pixelsPerUnit) override;
    const GraphicMesh& mesh(GraphicMesh& scratch, float pixelsPerUnit) override;
    const GraphicMesh& atlasMesh(GraphicMesh& scratch, float pixelsPerUnit) override;

private:
    render::FontWeight weight() const { return bold_ ? render::FontWeight::Bold : render::FontWeight::Regular; }

    std::string text_;
    float fontSize_ = 28.0f;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool bold_ = false;
    bool wrap_ = false;

    // Ink of one cluster: pixels from the text's top-left (y down).
    struct GlyphQuad {
        int page;
        int x, y, width, height;
        glm::vec2 uvMin, uvMax;
    };
    struct PageUse {
        int page;
        uint64_t generation;
    };
    bool keyCurrent(int pixels, int wrapPx) const;
    bool glyphPagesCurrent() const;
    bool layoutCurrent(int pixels, int wrapPx);
    // Where the layout's left edge and top lie in rectangle space (whole pixels).
    glm::vec2 origin(float ppu);
    // The string's picture on the atlas, composed and placed when missing;
    // false when the label draws per glyph instead.
    bool pictureCurrent();
    void composePicture(std::vector<uint8_t>& alpha) const;
    void relayout(int pixels, int wrapPx);
    void buildMesh(float x, float top, float ppu, const glm::vec4& color);
    // Brings mesh_ up to date; false when there is nothing to draw.
    bool updateMesh(float pixelsPerUnit);

    // The cached layout and what it was made from.
    std::vector<GlyphQuad> quads_;  // grouped by page
    std::vector<PageUse> pages_;
    int layoutWidth_ = 0, layoutHeight_ = 0;
    bool laidOut_ = false;
    uint64_t layoutVersion_ = 0;
    // The last mesh made, reused while nothing it depends on changed.
    GraphicMesh mesh_;
    uint64_t meshVersion_ = 0;
    glm::vec2 meshOrigin_{0.0f};
    float meshPpu_ = 0;
    glm::vec4 meshColor_{0.0f};
    // The string's picture: its key, its place on the atlas, and the ink
    // box it shows (layout pixels from the text's top-left).
    std::string pictureKey_;
    uint64_t stableSince_ = 0;  // atlas frame the current string was laid out in
    render::AtlasGlyph picture_;
    bool hasPicture_ = false;
    uint64_t pictureTriedFor_ = 0;  // layout version a placement failed for
    int inkX0_ = 0, inkY0_ = 0, inkX1_ = 0, inkY1_ = 0;
    GraphicMesh pictureMesh_;
    glm::vec2 pictureOrigin_{0.0f};
    float picturePpu_ = 0;
    glm::vec4 pictureColor_{0.0f};
    const render::Texture* picturePage_ = nullptr;
    glm::vec2 pictureUv_{0.0f};
    std::string layoutText_;
    int layoutPixels_ = 0, layoutWrap_ = -1;
    bool layoutBold_ = false;
    int missing_ = 0;
    bool warned_ = false;
};

}  // namespace engine::ui
