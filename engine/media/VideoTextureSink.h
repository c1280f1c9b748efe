#pragma once
// Where a display surface puts the video: a material's main texture, a UI
// raw image's texture, a sphere's material. The renderer implements it; the
// media module only knows this interface. Main thread.
#include <memory>

#include "engine/media/VideoImage.h"

namespace engine::render {
class Texture;
}

namespace engine::media {

class VideoTextureSink {
public:
    virtual ~VideoTextureSink() = default;
    // Replaces the texture's contents (and size) with image.
    virtual void upload(const VideoImage& image) = 0;
    // The texture that shows the picture, for a player that draws on the GPU
    // straight into it (it becomes a render target of the picture's size).
    // Null: the picture comes as CPU pixels through upload().
    virtual std::shared_ptr<render::Texture> pictureTexture() { return nullptr; }
};

}  // namespace engine::media
