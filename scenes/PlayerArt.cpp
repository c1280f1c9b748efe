/*
 * Draws the player's icons, spinner rings and ending pictures pixel by pixel into RGBA byte
 * buffers and hands those to the engine as textures or sprites. Icons and rings are yes-or-no
 * tests on a point in a -1..1 square, which Rasterize samples to get smooth edges. Ending pictures
 * are painted in layers instead: FillBackdrop first writes each pixel and its alpha, then Blend
 * mixes motes, a line and the title over it. That order matters, because Blend reads the colour
 * already there and leaves alpha alone.
 */
#include "scenes/PlayerArt.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/TextRasterizer.h"

namespace scenes {

namespace {

using Inside = std::function<bool(float x, float y)>;  // x, y in -1..1, y up

// Coverage of a shape by 4 x 4 supersampling, as white with alpha.
std::vector<uint8_t> Rasterize(int size, const Inside& inside) {
    // Starts as transparent black; the loop then makes each pixel white, so soft edges have no
    // dark fringe when the picture is filtered or tinted.
    std::vector<uint8_t> px(size_t(size) * size * 4, 0);
    const int ss = 4;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int hits = 0;
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) {
                    float u = (x + (sx + 0.5f) / ss) / size * 2.0f - 1.0f;
                    // Rows run downward while shapes use y up, hence the flip. At size 96 the
                    // first sample of pixel (0, 0) lands at u = -0.997, v = 0.997.
                    float v = 1.0f - (y + (sy + 0.5f) / ss) / size * 2.0f;
                    hits += inside(u, v) ? 1 : 0;
                }
            uint8_t* p = &px[(size_t(y) * size + x) * 4];
            p[0] = p[1] = p[2] = 255;
            // Maps 0..16 hits to 0..255: 8 hits, half the pixel, give 127.
            p[3] = uint8_t(hits * 255 / (ss * ss));
        }
    return px;
}

// Tests on which side of each edge the point lies. It is outside once two edges disagree, so the
// corners may come in either winding; a point on an edge gives zero there and counts as inside.
bool InTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    auto side = [](glm::vec2 p, glm::vec2 a, glm::vec2 b) {
        return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    };
    float d1 = side(p, a, b), d2 = side(p, b, c), d3 = side(p, c, a);
    bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

// Distance to the nearest point of the segment. Clamping t keeps that point between the ends, so a
// stroke made by comparing with a width gets round caps, and strokes that share an end join
// without a notch. a and b must differ, since the squared length is the divisor.
float SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    glm::vec2 ab = b - a;
    float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

// Signed distance to a box whose half size already includes the rounding. For a pause bar (half
// 0.17 x 0.6, radius 0.08) the middle of the side gives 0.08 - 0.08 = 0 and is inside, while the
// sharp corner gives 0.113 - 0.08 = 0.033 and is cut off.
bool InRoundedBox(glm::vec2 p, glm::vec2 center, glm::vec2 half, float radius) {
    glm::vec2 q = glm::abs(p - center) - half + radius;
    return glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f) - radius <= 0.0f;
}

// Gives the point test for an icon; the numbers are in the -1..1 square, so shapes scale with any
// picture size. A value with no case gets a test that is never true, which makes a fully
// transparent icon.
Inside IconShape(PlayerIcon icon) {
    switch (icon) {
        case PlayerIcon::Play:
            // Nudged right so the triangle looks centred.
            return [](float x, float y) {
                return InTriangle({x, y}, {-0.42f, -0.62f}, {-0.42f, 0.62f}, {0.66f, 0.0f});
            };
        case PlayerIcon::Pause:
            return [](float x, float y) {
                return InRoundedBox({x, y}, {-0.3f, 0}, {0.17f, 0.6f}, 0.08f) ||
                       InRoundedBox({x, y}, {0.3f, 0}, {0.17f, 0.6f}, 0.08f);
            };
        case PlayerIcon::Minimize:
            return [](float x, float y) {
                glm::vec2 p{x, y};
                return SegmentDistance(p, {-0.5f, 0.22f}, {0.0f, -0.28f}) < 0.11f ||
                       SegmentDistance(p, {0.0f, -0.28f}, {0.5f, 0.22f}) < 0.11f;
            };
        case PlayerIcon::Close:
            return [](float x, float y) {
                glm::vec2 p{x, y};
                return SegmentDistance(p, {-0.46f, -0.46f}, {0.46f, 0.46f}) < 0.1f ||
                       SegmentDistance(p, {-0.46f, 0.46f}, {0.46f, -0.46f}) < 0.1f;
            };
        case PlayerIcon::Back:
            return [](float x, float y) {
                glm::vec2 p{x, y};
                return SegmentDistance(p, {-0.55f, 0.0f}, {0.55f, 0.0f}) < 0.1f ||
                       SegmentDistance(p, {-0.55f, 0.0f}, {-0.1f, 0.45f}) < 0.1f ||
                       SegmentDistance(p, {-0.55f, 0.0f}, {-0.1f, -0.45f}) < 0.1f;
            };
        case PlayerIcon::Branch:
            // One path that splits in three: a story's choices.
            return [](float x, float y) {
                glm::vec2 p{x, y};
                glm::vec2 root{0.0f, -0.7f}, fork{0.0f, -0.1f};
                bool lines = SegmentDistance(p, root, fork) < 0.07f ||
                             SegmentDistance(p, fork, {-0.55f, 0.45f}) < 0.07f ||
                             SegmentDistance(p, fork, {0.0f, 0.5f}) < 0.07f ||
                             SegmentDistance(p, fork, {0.55f, 0.45f}) < 0.07f;
                // The dots are wider than the strokes and cover their ends: the left one reaches
                // down to y = 0.39, past the stroke's end at 0.45.
                bool dots = glm::length(p - glm::vec2(-0.55f, 0.55f)) < 0.16f ||
                            glm::length(p - glm::vec2(0.0f, 0.62f)) < 0.16f ||
                            glm::length(p - glm::vec2(0.55f, 0.55f)) < 0.16f || glm::length(p - root) < 0.14f;
                return lines || dots;
            };
    }
    return [](float, float) { return false; };
}

// Eases from 0 at e0 to 1 at e1 with a flat slope at both ends; the two must differ. Smooth(0.6,
// 1.0, 0.8) gives t = 0.5 and returns 0.5.
float Smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

void Blend(uint8_t* p, glm::vec3 color, float alpha) {
    // The clamp is needed because callers pass colours above 1: a hue of 0.95 lifted by 0.35 aims
    // at 331, which does not fit a byte.
    for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::clamp(p[c] + (color[c] * 255.0f - p[c]) * alpha, 0.0f, 255.0f));
}

// The background of the theme, lifted toward the centre. The glow is a
// Gaussian, so it is the product of a row and a column factor.
void FillBackdrop(std::vector<uint8_t>& px, int w, int h, glm::vec3 glow, float glowStrength, float cx, float cy) {
    const glm::vec3 base(0.055f, 0.063f, 0.082f);
    std::vector<float> fx(static_cast<size_t>(w)), fy(static_cast<size_t>(h));
    for (int x = 0; x < w; ++x) {
        float dx = (x + 0.5f) / w - cx;
        fx[size_t(x)] = std::exp(-dx * dx * 9.0f);
    }
    for (int y = 0; y < h; ++y) {
        // Scaled by height over width so that both distances are in picture widths and the glow
        // stays round. In a 1280 x 720 picture, 320 pixels off centre is 0.25 on either axis, a
        // factor of exp(-0.5625), about 0.57.
        float dy = ((y + 0.5f) / h - cy) * float(h) / float(w);
        fy[size_t(y)] = std::exp(-dy * dy * 9.0f);
    }
    // Working out the factors per row and per column takes 2000 exponentials for a 1280 x 720
    // picture instead of 921600.
    glm::vec3 lift = glow * glowStrength;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            glm::vec3 c = glm::clamp(base + lift * (fx[size_t(x)] * fy[size_t(y)]), 0.0f, 1.0f) * 255.0f;
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(c.r);
            p[1] = uint8_t(c.g);
            p[2] = uint8_t(c.b);
            p[3] = 255;
        }
}

}  // namespace

engine::ui::SpritePtr MakePlayerIcon(PlayerIcon icon, int size) {
    return engine::ui::Sprite::fromTexture(engine::render::Texture::fromPixels(size, size,
                                                                               Rasterize(size, IconShape(icon))));
}

engine::ui::SpritePtr MakeRing(int size, float thickness) {
    auto px = Rasterize(size, [thickness](float x, float y) {
        float d = std::sqrt(x * x + y * y);
        // The outer edge touches the picture's border. With the defaults the band covers distances
        // 0.84 to 1, about 10 pixels of a 64-pixel radius.
        return d <= 1.0f && d >= 1.0f - thickness;
    });
    return engine::ui::Sprite::fromTexture(engine::render::Texture::fromPixels(size, size, std::move(px)));
}

engine::render::TexturePtr MakeEndingPicture(int index, const std::string& title, int width, int height) {
    static const glm::vec3 hues[5] = {{0.95f, 0.55f, 0.25f},
                                      {0.55f, 0.45f, 0.95f},
                                      {0.90f, 0.32f, 0.42f},
                                      {0.30f, 0.62f, 1.00f},
                                      {0.35f, 0.80f, 0.70f}};
    // An index outside 0..4 takes the nearest hue, but the motes below are seeded from the
    // unclamped index, so endings 4 and 5 share a colour and not a pattern.
    glm::vec3 hue = hues[std::clamp(index, 0, 4)];
    std::vector<uint8_t> px(size_t(width) * height * 4);
    FillBackdrop(px, width, height, hue, 0.42f, 0.5f, 0.46f);

    // Soft light motes, placed from the index so each ending has its own.
    unsigned seed = 2166136261u ^ unsigned(index * 16777619);
    // A linear congruential generator, so the same index always paints the same picture. Dropping
    // the low 8 bits discards the least random ones and leaves 24, which a float holds exactly,
    // giving values from 0 up to but not including 1.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < 26; ++i) {
        float cx = next() * width, cy = next() * height, rad = (0.02f + next() * 0.06f) * height;
        float strength = 0.05f + next() * 0.12f;
        // The box around the mote is cut to the picture, so one near the border is drawn in part
        // and no pixel outside the buffer is written.
        int x0 = std::max(0, int(cx - rad)), x1 = std::min(width, int(cx + rad) + 1);
        int y0 = std::max(0, int(cy - rad)), y1 = std::min(height, int(cy + rad) + 1);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / rad;
                // Full strength out to 60% of the radius, then a fade to nothing at the rim.
                if (d < 1) Blend(&px[(size_t(y) * width + x) * 4], hue + 0.35f, strength * (1 - Smooth(0.6f, 1.0f, d)));
            }
    }

    // A thin line under the title, in the ending's hue.
    int lineY = int(height * 0.62f), lineHalf = int(width * 0.09f);
    for (int y = lineY; y < lineY + std::max(2, height / 240); ++y)
        for (int x = width / 2 - lineHalf; x < width / 2 + lineHalf; ++x)
            Blend(&px[(size_t(y) * width + x) * 4], glm::min(hue + 0.25f, 1.0f), 0.9f);

    engine::render::TextRasterizer& fonts = engine::render::TextRasterizer::shared();
    // Without a usable font or a title the picture is still returned, with just the glow, motes
    // and line.
    if (fonts.available() && !title.empty()) {
        engine::render::RasterText t = fonts.render(title, int(height * 0.13f), 0, engine::render::FontWeight::Bold);
        // Centred at 46% of the height, the same point as the glow. At 720 that is row 331, with
        // the line below at row 446.
        int ox = (width - t.width) / 2, oy = int(height * 0.46f) - t.height / 2;
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x) {
                int px_ = ox + x, py = oy + y;
                // A title wider than the picture has a negative ox and loses both ends here: 1400
                // pixels on 1280 drop 60 on each side.
                if (px_ < 0 || py < 0 || px_ >= width || py >= height) continue;
                float a = t.rgba[(size_t(y) * t.width + x) * 4 + 3] / 255.0f;
                Blend(&px[(size_t(py) * width + px_) * 4], glm::vec3(0.97f, 0.97f, 1.0f), a);
            }
    }
    return engine::render::Texture::fromPixels(width, height, std::move(px));
}

}  // namespace scenes
