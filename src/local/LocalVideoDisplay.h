#pragma once
// A flat display of the local player: puts the player's picture into a
// texture shown by a raw image and keeps that image at the picture's shape
// inside the display's rectangle. sourceRect picks the part of the picture
// shown (the left half of a side-by-side 3D video, for one eye's view) while
// the frame as a whole keeps its aspect ratio.
#include <memory>

#include <glm/vec4.hpp>

#include "engine/media/DisplaySurface.h"
#include "engine/render/Texture.h"
#include "engine/ui/RawImage.h"

// Uploads into a texture that a raw image or a material shows.
class VideoTextureTarget final : public engine::media::VideoTextureSink {
public:
    VideoTextureTarget() : texture_(engine::render::Texture::create(2, 2)) {}
    explicit VideoTextureTarget(engine::render::TexturePtr texture) : texture_(std::move(texture)) {}
    void upload(const engine::media::VideoImage& image) override {
        texture_->setPixels(image.width, image.height, image.rgba);
    }
    const engine::render::TexturePtr& texture() const { return texture_; }

private:
    engine::render::TexturePtr texture_;
};

class LocalVideoDisplay : public engine::media::DisplaySurface {
public:
    engine::Ref<engine::ui::RawImage> RawImage_Video;
    glm::vec4 sourceRect{0, 0, 1, 1};  // uv: x, y from the top-left, width, height

protected:
    void onCreate() override;
    void onLateUpdate() override;
};
