#pragma once
// A coloured rectangle, optionally showing a sprite: stretched (simple),
// nine-sliced, or filled part-way horizontally or radially.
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

private:
    // clipX: nothing right of it (a horizontal fill of a sliced sprite).
    void populateSliced(GraphicMesh& mesh, const Rect& r, const glm::vec4& color, float clipX);
    void populateRadial(GraphicMesh& mesh, const Rect& r, const glm::vec4& color);

    SpritePtr sprite_;
    ImageType type_ = ImageType::Simple;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    float fillAmount_ = 1.0f;
    bool clockwise_ = true;
    float borderScale_ = 1.0f;
};

}  // namespace engine::ui
