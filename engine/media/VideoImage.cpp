/*
 * Builds a picture of one solid colour, or an empty one when either side is zero or negative.
 */
#include "engine/media/VideoImage.h"

namespace engine::media {

VideoImage VideoImage::filled(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    VideoImage img;
    if (width <= 0 || height <= 0) return img;
    img.width = width;
    img.height = height;
    // Widened before multiplying, so large sides do not overflow int; 2x2 takes 16 bytes.
    img.rgba.resize(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = r;
        img.rgba[i + 1] = g;
        img.rgba[i + 2] = b;
        img.rgba[i + 3] = a;
    }
    return img;
}

}  // namespace engine::media
