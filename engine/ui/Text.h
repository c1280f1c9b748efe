#pragma once
// A label. Laid out once per change of text, size, weight or wrap width (at
// the size it appears on screen) into glyph quads on the shared glyph atlas,
// so labels next to each other draw together. It is laid out again when the
// atlas started over a page it draws from.
#include <string>
#include <vector>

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
    bool layoutCurrent(int pixels, int wrapPx);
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
    std::string layoutText_;
    int layoutPixels_ = 0, layoutWrap_ = -1;
    bool layoutBold_ = false;
    int missing_ = 0;
    bool warned_ = false;
};

}  // namespace engine::ui
