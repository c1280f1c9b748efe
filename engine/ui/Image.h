#pragma once
// A coloured rectangle, optionally showing a sprite: stretched (simple),
// nine-sliced, or filled part-way horizontally or radially.
#include <string>
#include <vector>

#include "engine/render/GlyphAtlas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine::ui {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Radial360 };

class Image : public Graphic {
public:
    SpritePtr sprite() const { return sprite_; }
    void setSprite(SpritePtr s) { sprite_ = std::move(s); }
    ImageType type() const { return type_; }
    void setType(ImageType t) { type_ = t; }
    FillMethod fillMethod() const { return fillMethod_; }
    void setFillMethod(FillMethod m) { fillMethod_ = m; }
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float f) { fillAmount_ = f < 0 ? 0 : f > 1 ? 1 : f; }
    // Radial fills start at the top and run clockwise unless set otherwise.
    bool fillClockwise() const { return clockwise_; }
    void setFillClockwise(bool c) { clockwise_ = c; }
    // Canvas units per sprite border pixel (sliced).
    void setBorderScale(float s) { borderScale_ = s; }

    void populate(GraphicMesh& mesh, float pixelsPerUnit) override;
    // The mesh, kept and rebuilt only when something it is made from changed.
    const GraphicMesh& mesh(GraphicMesh& scratch, float pixelsPerUnit) override;
    // A sliced image unchanged since an earlier frame draws as one quad
    // from a picture of itself at its size on the atlas (shared by images
    // of the same sprite and size); otherwise its mesh.
    const GraphicMesh& atlasMesh(GraphicMesh& scratch, float pixelsPerUnit) override;

private:
    // What the mesh was made from.
    struct MeshKey {
        Rect rect;
        glm::vec4 color{0.0f};
        const Sprite* sprite = nullptr;
        uint64_t textureId = 0, textureVersion = 0;
        glm::vec4 border{0.0f};
        ImageType type = ImageType::Simple;
        FillMethod fillMethod = FillMethod::Horizontal;
        float fillAmount = 0, borderScale = 0;
        bool clockwise = false;
        bool operator==(const MeshKey&) const = default;
    };

    // The bands of a sliced sprite over r: edges in rect space, their uv
    // (v from the top), and how many bands each way (1 where the middle
    // band is squeezed to nothing).
    struct SliceGrid {
        float xs[4], ys[4], us[4], vs[4];
        int nx = 3, ny = 3;
    };
    SliceGrid sliceGrid(const Rect& r) const;
    // clipX: nothing right of it (a horizontal fill of a sliced sprite).
    void populateSliced(GraphicMesh& mesh, const Rect& r, const glm::vec4& color, float clipX);
    // The sliced image drawn at w x h pixels, as the GPU samples its bands.
    void composePicture(const Rect& r, int w, int h, std::vector<uint8_t>& rgba) const;
    bool pictureCurrent(const Rect& r, float ppu);
    void populateRadial(GraphicMesh& mesh, const Rect& r, const glm::vec4& color);

    SpritePtr sprite_;
    ImageType type_ = ImageType::Simple;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    float fillAmount_ = 1.0f;
    bool clockwise_ = true;
    float borderScale_ = 1.0f;
    GraphicMesh mesh_;
    MeshKey meshKey_;
    bool meshMade_ = false;
    uint64_t meshSince_ = 0;  // atlas frame the mesh key last changed in

    std::string pictureKey_;
    render::AtlasGlyph picture_;
    bool hasPicture_ = false;
    uint64_t pictureMeshVersion_ = 0;  // the mesh the picture was last found for
    float picturePpu_ = 0;
    uint64_t pictureTriedFor_ = ~uint64_t(0);  // mesh version a picture could not be made for
    GraphicMesh pictureMesh_;
    Rect pictureRect_;
    glm::vec4 pictureColor_{0.0f};
    const render::Texture* picturePage_ = nullptr;
    glm::vec2 pictureUv_{0.0f};
};

}  // namespace engine::ui
