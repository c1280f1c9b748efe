#pragma once
// Where a local display puts the player's picture: a texture that a raw
// image or the sphere's material shows. Main thread.
#include <memory>

#include "engine/media/VideoTextureSink.h"
#include "engine/render/Texture.h"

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
