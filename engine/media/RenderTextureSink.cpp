/*
 * Passes each CPU picture to the shared texture, skipping missing textures and empty images.
 */
#include "engine/media/RenderTextureSink.h"

namespace engine::media {

void RenderTextureSink::upload(const VideoImage& image) {
    if (!texture_ || image.empty()) return;
    texture_->setPixels(image.width, image.height, image.rgba);
}

}  // namespace engine::media
