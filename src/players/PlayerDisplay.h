#pragma once
// A video display on a UI canvas. The player's picture (or the default
// picture before it has one) goes into a texture that the raw image below
// this object shows, placed inside this rectangle by the scale mode. The
// material decides what a single view shows of a picture: a side-by-side 3D
// material shows the left eye's half.
#include <memory>

#include "engine/core/Object.h"
#include "engine/media/DisplaySurface.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace engine::ui {
class RawImage;
}

class PlayerDisplay : public engine::media::DisplaySurface {
public:
    static constexpr const char* kFlatShader = "Video/Flat";
    static constexpr const char* kSideBySideShader = "Video/SideBySide3D";

    // The picture's raw image; a child of this object, laid out by the display.
    engine::Ref<engine::ui::RawImage> RawImage_Video;

    const engine::render::MaterialPtr& material() const { return material_; }
    void setMaterial(const engine::render::MaterialPtr& material);
    bool isSideBySide() const;
    // The texture the picture is written into (also the material's main texture).
    const engine::render::TexturePtr& videoTexture() const { return texture_; }

    // A texture's pixels as a default picture (empty for none).
    static engine::media::VideoImage ToPicture(const engine::render::TexturePtr& texture);

protected:
    void onCreate() override;
    void onBeforePicture() override;
    // Places the raw image on the picture's part of the display.
    void onAfterPicture() override;

    engine::render::MaterialPtr material_;
    engine::render::TexturePtr texture_;
};
