/*
 * Computes the feed's icons, badges and placeholder frames pixel by pixel. Each icon hands Paint a
 * yes-or-no shape test, and Paint turns the share of samples inside the shape into alpha. Badge
 * samples its own pill, as it is not square, and then blends a label over it. Every call paints a
 * new picture, so a caller that wants to share one has to keep the result.
 */
#include "scenes/FeedPictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/render/TextRasterizer.h"

namespace scenes::feedpictures {

namespace {

using Shape = std::function<bool(float x, float y)>;  // x, y in -1..1, y up

// White shape with 4x4 supersampled edges.
engine::ui::SpritePtr Paint(int size, const Shape& inside, glm::vec4 color = glm::vec4(1.0f)) {
    std::vector<uint8_t> rgba(size_t(size) * size * 4, 0);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    float x = (px + (sx + 0.5f) / 4) / size * 2 - 1;
                    // Rows run downwards in the buffer while shapes use y up, hence the flip.
                    float y = 1 - (py + (sy + 0.5f) / 4) / size * 2;
                    hits += inside(x, y);
                }
            uint8_t* p = &rgba[(size_t(py) * size + px) * 4];
            p[0] = uint8_t(color.r * 255);
            p[1] = uint8_t(color.g * 255);
            p[2] = uint8_t(color.b * 255);
            // Colour is constant and only alpha carries the edge: 8 of 16 samples inside an opaque
            // shape give 127.
            p[3] = uint8_t(color.a * 255 * hits / 16);
        }
    return engine::ui::Sprite::fromTexture(engine::render::Texture::fromPixels(size, size, std::move(rgba)));
}

bool Heart(float x, float y, float scale) {
    x /= scale;
    y = y / scale + 0.1f;
    float a = x * x + y * y - 1;
    return a * a * a - x * x * y * y * y <= 0;
}

}  // namespace

engine::ui::SpritePtr PlayIcon() {
    // A triangle with its tip at x = 0.6; at the left edge, x = -0.45, its half height is 1.05 *
    // 0.62 = 0.65.
    return Paint(64, [](float x, float y) { return x > -0.45f && x < 0.6f && std::fabs(y) < (0.6f - x) * 0.62f; });
}

engine::ui::SpritePtr PauseIcon() {
    return Paint(64,
                 [](float x, float y) { return std::fabs(y) < 0.55f && std::fabs(x) > 0.14f && std::fabs(x) < 0.44f; });
}

engine::ui::SpritePtr HeartOutline() {
    // A ring between two hearts: inside the larger and outside the smaller.
    return Paint(64, [](float x, float y) { return Heart(x, y, 0.75f) && !Heart(x, y, 0.55f); });
}

engine::ui::SpritePtr HeartFilled() {
    return Paint(64, [](float x, float y) { return Heart(x, y, 0.75f); }, {0.95f, 0.36f, 0.42f, 1.0f});
}

engine::ui::SpritePtr DownloadIcon() {
    return Paint(64, [](float x, float y) {
        bool stem = std::fabs(x) < 0.1f && y > -0.15f && y < 0.7f;
        // The head narrows to a point at y = -0.5. It starts above the stem's lower end at -0.15,
        // so the two overlap without a gap.
        bool head = y <= -0.05f && y > -0.5f && std::fabs(x) < (y + 0.5f) * 1.1f;
        bool tray = y < -0.62f && y > -0.78f && std::fabs(x) < 0.7f;
        return stem || head || tray;
    });
}

engine::ui::SpritePtr AvatarSilhouette() {
    return Paint(96,
                 [](float x, float y) {
                     // A circle of radius about 0.32; it ends near y = -0.07, which leaves a gap
                     // above the shoulders at -0.2.
                     bool head = x * x + (y - 0.25f) * (y - 0.25f) < 0.1f;
                     bool body = y < -0.2f && (x * x) / 0.36f + (y + 0.75f) * (y + 0.75f) / 0.3f < 1;
                     return head || body;
                 },
                 {0.80f, 0.84f, 0.92f, 1.0f});
}

engine::ui::SpritePtr Badge(const char* label, glm::vec4 color) {
    const int w = 112, h = 48;
    std::vector<uint8_t> rgba(size_t(w) * h * 4, 0);
    auto pillInside = [&](float px, float py) {
        float r = h / 2.0f;
        float cx = std::clamp(px, r, w - r);
        return (px - cx) * (px - cx) + (py - r) * (py - r) <= r * r;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int hits = 0;
            // s counts through a 4x4 grid, column s % 4 and row s / 4: s = 6 samples at (0.625,
            // 0.375) within the pixel.
            for (int s = 0; s < 16; ++s) hits += pillInside(x + (s % 4 + 0.5f) / 4, y + (s / 4 + 0.5f) / 4);
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(color.r * 255), p[1] = uint8_t(color.g * 255), p[2] = uint8_t(color.b * 255);
            p[3] = uint8_t(255 * hits / 16);
        }
    auto& raster = engine::render::TextRasterizer::shared();
    // Without a usable rasterizer the badge stays a plain pill.
    if (raster.available()) {
        engine::render::RasterText t = raster.render(label, 28, 0, engine::render::FontWeight::Bold);
        int ox = (w - t.width) / 2, oy = (h - t.height) / 2;
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x) {
                int tx = ox + x, ty = oy + y;
                // A label larger than the badge has negative offsets and is cropped evenly: 130
                // wide gives ox = -9, losing 9 columns on each side.
                if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
                float a = t.rgba[(size_t(y) * t.width + x) * 4 + 3] / 255.0f;
                uint8_t* p = &rgba[(size_t(ty) * w + tx) * 4];
                // Alpha is left alone, so the label cannot show outside the pill's rounded ends.
                for (int c = 0; c < 3; ++c) p[c] = uint8_t(p[c] * (1 - a) + 255 * a);
            }
    }
    return engine::ui::Sprite::fromTexture(engine::render::Texture::fromPixels(w, h, std::move(rgba)));
}

engine::media::VideoImage DefaultPicture(bool sideBySide) {
    const int w = sideBySide ? 320 : 160, h = 90;
    engine::media::VideoImage img = engine::media::VideoImage::filled(w, h, 14, 16, 21);
    // A soft vertical glow per eye, so an empty frame reads as "video here".
    int eyes = sideBySide ? 2 : 1, eyeW = w / eyes;
    for (int e = 0; e < eyes; ++e)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < eyeW; ++x) {
                float dx = (x - eyeW / 2.0f) / eyeW, dy = (y - h / 2.0f) / h;
                // The glow reaches zero at 1 / 2.2 = 0.45 of the eye's size from its centre, short
                // of the edge at 0.5, so neither eye's glow spills into the other half.
                float g = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) * 2.2f);
                uint8_t* p = img.rgba.data() + (size_t(y) * w + size_t(e * eyeW + x)) * 4;
                p[0] = uint8_t(std::min(255.0f, p[0] + 20 * g));
                p[1] = uint8_t(std::min(255.0f, p[1] + 30 * g));
                p[2] = uint8_t(std::min(255.0f, p[2] + 52 * g));
            }
    return img;
}

}  // namespace scenes::feedpictures
