#pragma once
// A picture in CPU memory: 8-bit RGBA, rows top first, tightly packed.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::media {

struct VideoImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

    bool empty() const { return width <= 0 || height <= 0; }
    size_t stride() const { return size_t(width) * 4; }
    const std::uint8_t* pixel(int x, int y) const { return rgba.data() + size_t(y) * stride() + size_t(x) * 4; }

    static VideoImage filled(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                             std::uint8_t a = 255);
};

}  // namespace engine::media
