#pragma once
// Where a display surface puts the video: a material's main texture, a UI
// raw image's texture, a sphere's material. The renderer implements it; the
// media module only knows this interface. Main thread.
#include "engine/media/VideoImage.h"

namespace engine::media {

class VideoTextureSink {
public:
    virtual ~VideoTextureSink() = default;
    // Replaces the texture's contents (and size) with image.
    virtual void upload(const VideoImage& image) = 0;
};

}  // namespace engine::media
