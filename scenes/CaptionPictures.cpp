/*
 * Draws a bold caption and the pill around it pixel by pixel in memory, then wraps the finished
 * buffer in a texture and a sprite.
 */
#include "scenes/CaptionPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/render/TextRasterizer.h"
#include "engine/render/Texture.h"

namespace scenes {

engine::ui::SpritePtr CaptionPill(const std::string& caption, glm::vec4 color, int h, int fontSize, int padding) {
    using namespace engine;
    render::RasterText text = render::TextRasterizer::shared().render(caption, fontSize, 0, render::FontWeight::Bold);
    const int w = std::max(h, text.width + padding * 2);
    std::vector<uint8_t> px(size_t(w) * h * 4, 0);
    const float r = h * 0.5f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The nearest point on the line between the two cap centres; w is at least h, which
            // keeps r <= w - r as std::clamp requires. With h = 40, a pixel centre 20 from that
            // point gets half alpha.
            float cx = std::clamp(x + 0.5f, r, w - r), cy = r;
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            float a = std::clamp(r - d + 0.5f, 0.0f, 1.0f) * color.a;
            glm::vec3 c(color);
            int tx = x - (w - text.width) / 2, ty = y - (h - text.height) / 2;
            if (tx >= 0 && ty >= 0 && tx < text.width && ty < text.height) {
                // The caption's coverage only pulls the colour towards white; alpha stays the
                // pill's.
                float ta = text.rgba[(size_t(ty) * text.width + tx) * 4 + 3] / 255.0f;
                c = glm::mix(c, glm::vec3(1.0f), ta);
            }
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(c.r * 255), p[1] = uint8_t(c.g * 255), p[2] = uint8_t(c.b * 255), p[3] = uint8_t(a * 255);
        }
    return ui::Sprite::fromTexture(render::Texture::fromPixels(w, h, std::move(px)));
}

}  // namespace scenes
