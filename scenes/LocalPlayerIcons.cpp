/*
 * Draws the local player's icons as pixels computed from distance functions. MakeLocalIcon asks
 * shape() for the signed distance at each pixel centre, in a unit square with y down, and turns it
 * into alpha over white. shape() joins triangles, line segments and rounded boxes with std::min;
 * subtracting a constant makes a part fatter and rounds its corners. Nothing is cached, so each
 * call draws its sprite anew.
 */
#include "scenes/LocalPlayerIcons.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

namespace scenes {

namespace {

using glm::vec2;

// Signed distance to a convex polygon given counter-clockwise in y-down
// coordinates (negative inside); exact inside, close enough outside for edges.
float convex(vec2 p, const std::vector<vec2>& poly) {
    float d = -1e9f;
    for (size_t i = 0; i < poly.size(); ++i) {
        vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        vec2 e = glm::normalize(b - a);
        // With this vertex order the normal points outwards and the inside comes out negative;
        // reversed vertices would make the inside positive and lose the shape.
        vec2 n{e.y, -e.x};
        d = std::max(d, glm::dot(p - a, n));
    }
    return d;
}

float segment(vec2 p, vec2 a, vec2 b) {
    vec2 ab = b - a;
    // Clamping keeps the nearest point between the ends, which gives round caps; a and b must
    // differ, or this divides by zero.
    float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

float roundedBox(vec2 p, vec2 center, vec2 half, float radius) {
    // The box is shrunk by the radius here and the radius is taken off the distance below, so half
    // stays the outer size.
    vec2 q = glm::abs(p - center) - half + vec2(radius);
    return glm::length(glm::max(q, vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// Shapes in a unit square (0..1, y down); distances in the same unit.
float shape(LocalIcon icon, vec2 p) {
    auto triangleRight = [&](float x0, float x1, float y0, float y1) {
        return convex(p, {{x0, y0}, {x1, (y0 + y1) / 2}, {x0, y1}});
    };
    auto triangleLeft = [&](float x0, float x1, float y0, float y1) {
        return convex(p, {{x1, y0}, {x1, y1}, {x0, (y0 + y1) / 2}});
    };
    switch (icon) {
        case LocalIcon::Play: return triangleRight(0.30f, 0.80f, 0.20f, 0.80f) - 0.02f;
        case LocalIcon::Pause:
            return std::min(roundedBox(p, {0.36f, 0.5f}, {0.08f, 0.29f}, 0.04f),
                            roundedBox(p, {0.64f, 0.5f}, {0.08f, 0.29f}, 0.04f));
        case LocalIcon::SeekBack:
            return std::min(triangleLeft(0.12f, 0.50f, 0.26f, 0.74f), triangleLeft(0.48f, 0.86f, 0.26f, 0.74f)) -
                   0.015f;
        case LocalIcon::SeekForward:
            return std::min(triangleRight(0.14f, 0.52f, 0.26f, 0.74f), triangleRight(0.50f, 0.88f, 0.26f, 0.74f)) -
                   0.015f;
        case LocalIcon::Playlist: {
            float d = 1e9f;
            for (float y : {0.28f, 0.50f, 0.72f}) d = std::min(d, segment(p, {0.34f, y}, {0.84f, y}) - 0.045f);
            for (float y : {0.28f, 0.50f, 0.72f}) d = std::min(d, glm::length(p - vec2(0.18f, y)) - 0.06f);
            return d;
        }
        case LocalIcon::Back:
            return std::min(segment(p, {0.62f, 0.18f}, {0.32f, 0.5f}), segment(p, {0.32f, 0.5f}, {0.62f, 0.82f})) -
                   0.06f;
        case LocalIcon::Close:
            return std::min(segment(p, {0.26f, 0.26f}, {0.74f, 0.74f}), segment(p, {0.74f, 0.26f}, {0.26f, 0.74f})) -
                   0.05f;
        case LocalIcon::Film: {
            // abs() turns the filled box into its outline, a band reaching 0.035 to each side of
            // the edge.
            float frame = std::abs(roundedBox(p, {0.5f, 0.5f}, {0.36f, 0.26f}, 0.06f)) - 0.035f;
            return std::min(frame, triangleRight(0.43f, 0.63f, 0.38f, 0.62f));
        }
    }
    return 1.0f;
}

}  // namespace

engine::ui::SpritePtr MakeLocalIcon(LocalIcon icon, int size) {
    std::vector<uint8_t> px(size_t(size) * size * 4, 255);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            vec2 p{(x + 0.5f) / size, (y + 0.5f) / size};
            // One pixel of smooth edge: at size 96 a centre on the edge gets 0.5, stored as 128,
            // and one half a pixel inside (-0.0052 * 96 = -0.5) gets the full 1.
            float coverage = std::clamp(0.5f - shape(icon, p) * size, 0.0f, 1.0f);
            px[(size_t(y) * size + x) * 4 + 3] = uint8_t(std::lround(coverage * 255));
        }
    }
    return engine::ui::Sprite::fromTexture(engine::render::Texture::fromPixels(size, size, std::move(px)));
}

}  // namespace scenes
