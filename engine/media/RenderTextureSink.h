#pragma once
// A display surface's target that is a renderer texture: each new picture
// replaces the texture's pixels, which the renderer uploads when it next
// draws it, or a player drawing on the GPU draws into it directly. The texture is shared with whatever material or
// image shows it.
#include "engine/media/VideoTextureSink.h"
#include "engine/render/Texture.h"

namespace engine::media {

class RenderTextureSink final : public VideoTextureSink {
public:
    explicit RenderTextureSink(render::TexturePtr texture = render::Texture::create(16, 9))
        : texture_(std::move(texture)) {}

    const render::TexturePtr& texture() const { return texture_; }
    void upload(const VideoImage& image) override;
    render::TexturePtr pictureTexture() override { return texture_; }

private:
    render::TexturePtr texture_;
};

}  // namespace engine::media
