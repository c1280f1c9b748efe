/*
 * Wraps textures as sprites and generates white masks whose alpha draws rounded rectangles and
 * discs. Both shapes come from one generator behind a mutex-guarded cache keyed by width, height
 * and radius. The cache holds weak references, so a mask lives only as long as something else
 * holds it.
 */
#include "engine/ui/Sprite.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include "engine/core/ProcessState.h"

namespace engine::ui {

std::shared_ptr<Sprite> Sprite::fromTexture(render::TexturePtr texture, glm::vec4 border) {
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(texture);
    s->border = border;
    return s;
}

namespace {
render::TexturePtr roundedTexture(int w, int h, float radius) {
    // Starts as opaque white; only alpha is rewritten below, so soft edges blend without a dark
    // fringe.
    std::vector<uint8_t> px(size_t(w) * h * 4, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Distance outside the rounded rectangle, sampled at the pixel centre.
            float cx = x + 0.5f, cy = y + 0.5f;
            // For w = 10 and radius 4, the leftmost pixel has cx = 0.5 and qx = 4.5 - 1 = 3.5. In
            // a middle row qy is 0, so d is -0.5 and the pixel is opaque; in the corner d is about
            // 0.95 and it is clear.
            float qx = std::max(std::fabs(cx - w * 0.5f) - (w * 0.5f - radius), 0.0f);
            float qy = std::max(std::fabs(cy - h * 0.5f) - (h * 0.5f - radius), 0.0f);
            float d = std::sqrt(qx * qx + qy * qy) - radius;
            float a = std::clamp(0.5f - d, 0.0f, 1.0f);
            // NOLINTNEXTLINE(bugprone-incorrect-roundings): a is in [0, 1], so + 0.5 rounds
            px[(size_t(y) * w + x) * 4 + 3] = uint8_t(a * 255 + 0.5f);
        }
    return render::Texture::fromPixels(w, h, std::move(px));
}

// Every factory asks for the same few masks: one texture per shape, shared
// while anything draws with it (one upload, one atlas copy).
struct MaskCache {
    std::mutex mutex;
    std::map<std::tuple<int, int, float>, std::weak_ptr<render::Texture>> textures;
};

MaskCache& masks() {
    static MaskCache cache;
    return cache;
}

[[maybe_unused]] const bool kSpriteResets = ProcessState::onReset("Sprite masks", [] {
    std::lock_guard lock(masks().mutex);
    masks().textures.clear();
});

render::TexturePtr sharedRoundedTexture(int w, int h, float radius) {
    MaskCache& cache = masks();
    // Held while the texture is built, so two threads asking for the same shape do not both make
    // it.
    std::lock_guard lock(cache.mutex);
    // A new key and an expired texture look alike here: lock() gives null and the slot is filled
    // again.
    std::weak_ptr<render::Texture>& slot = cache.textures[{w, h, radius}];
    if (render::TexturePtr t = slot.lock()) return t;
    render::TexturePtr t = roundedTexture(w, h, radius);
    slot = t;
    return t;
}
}  // namespace

std::shared_ptr<Sprite> Sprite::roundedRect(int radius) {
    radius = std::max(radius, 1);
    // Leaves two pixels between the corners as the stretchable middle: radius 4 gives a size of
    // 10.
    int size = radius * 2 + 2;
    float r = float(radius);
    return fromTexture(sharedRoundedTexture(size, size, r), glm::vec4(r));
}

std::shared_ptr<Sprite> Sprite::circle(int diameter) {
    diameter = std::max(diameter, 2);
    return fromTexture(sharedRoundedTexture(diameter, diameter, diameter * 0.5f));
}

}  // namespace engine::ui
