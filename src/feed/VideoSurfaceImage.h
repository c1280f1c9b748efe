#pragma once
// A UI picture that a display surface draws the video into. It sits under the
// surface's object and covers the part of it the scale mode gives the picture;
// its material's main-texture offset and scale pick the part of the frame
// shown (the left eye of a side-by-side 3D video).
#include "engine/media/VideoTextureSink.h"
#include "engine/render/Material.h"
#include "engine/ui/RawImage.h"

class VideoSurfaceImage : public engine::ui::RawImage, public engine::media::VideoTextureSink {
public:
    void setMaterial(engine::render::MaterialPtr material);
    const engine::render::MaterialPtr& material() const { return material_; }

    void upload(const engine::media::VideoImage& image) override;
    engine::render::TexturePtr pictureTexture() override;

protected:
    void onLateUpdate() override;

private:
    engine::render::MaterialPtr material_;
};
