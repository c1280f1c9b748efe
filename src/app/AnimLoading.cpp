/*
 * Draws a spinner whose visibility and angle are worked out each frame from the owner's isLoading
 * flag. RegisterTemplate stores a builder that makes the object with its image and this component,
 * and AddAnimLoading instantiates it under a parent. From then on onUpdate moves lerpValue towards
 * 0 or 1, writes it as the image's alpha and turns the object. All indicators share one sprite.
 */
#include "app/AnimLoading.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

namespace {

// A ring that fades from a faint tail to a bright, rounded head, made once;
// turning the object turns it, so no frame uploads anything.
engine::ui::SpritePtr ArcSprite() {
    static engine::ui::SpritePtr sprite = [] {
        constexpr int kSize = 128;
        constexpr float kPi = 3.14159265f, kOuter = 0.94f, kInner = 0.70f, kSweep = 1.65f * kPi;
        std::vector<uint8_t> px(size_t(kSize) * kSize * 4, 0);
        // Lengths are in units of half the image, 64 pixels: the ring's centre line is at 0.82, it
        // reaches 0.12 to each side, and its edges blend over 1.5 pixels, about 0.023.
        const float mid = (kOuter + kInner) / 2, half = (kOuter - kInner) / 2, aa = 1.5f / (kSize / 2.0f);
        // The head sits at the top; the tail runs back anticlockwise from it.
        const glm::vec2 head(0.0f, mid);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Pixel centres map to -1..1 with y pointing up, so the first pixel is (-0.992,
                // 0.992).
                glm::vec2 p((x + 0.5f) / (kSize / 2.0f) - 1.0f, 1.0f - (y + 0.5f) / (kSize / 2.0f));
                float r = glm::length(p);
                float behind = std::atan2(p.x, p.y);  // 0 at the top, growing clockwise
                if (behind < 0) behind += 2 * kPi;
                behind = 2 * kPi - behind;  // distance back from the head, anticlockwise
                float alpha = 0;
                if (behind <= kSweep) {
                    float edge = std::clamp((half - std::abs(r - mid)) / aa + 0.5f, 0.0f, 1.0f);
                    // A quarter turn behind the head, t is 1 - 0.5 / 1.65 = 0.697, so alpha on the
                    // centre line is 0.08 + 0.92 * 0.486 = 0.527, stored as 134.
                    float t = 1.0f - behind / kSweep;
                    alpha = edge * (0.08f + 0.92f * t * t);
                }
                // The rounded head.
                float cap = std::clamp((half - glm::length(p - head)) / aa + 0.5f, 0.0f, 1.0f);
                // The larger value wins, so the overlap of cap and ring stays within 1. Just
                // clockwise of the top, behind is almost a full turn and the ring gives 0; there
                // the cap alone shows.
                alpha = std::max(alpha, cap);
                uint8_t* o = &px[(size_t(y) * kSize + x) * 4];
                o[0] = o[1] = o[2] = 255;
                o[3] = uint8_t(std::lround(alpha * 255));
            }
        return engine::ui::Sprite::fromTexture(engine::render::Texture::fromPixels(kSize, kSize, std::move(px)));
    }();
    return sprite;
}

}  // namespace

void AnimLoading::onStart() { m_Image = object().getComponent<engine::ui::Image>(); }

void AnimLoading::onUpdate() {
    float t = float(engine().time().time());
    float dt = float(engine().time().deltaTime());
    if (!isLoading) {
        timeNoLoading = t;
        // At the default speed of 2 per second a full fade takes 0.5 s, and a change of isLoading
        // midway continues from the current value.
        lerpValue = std::max(0.0f, lerpValue - dt * lerpValueSpeed);
    } else if (t - timeNoLoading > 0.0f) {
        timeNoLoading = t;
        lerpValue = std::min(1.0f, lerpValue + dt * lerpValueSpeed);
    }
    float v = std::clamp(lerpValue, 0.0f, 1.0f);
    if (auto* image = m_Image.get()) image->setColor({tint.r, tint.g, tint.b, v});
    if (v > 0) {
        // Unscaled time keeps the arc turning while game time stands still. At 0.9 turns per
        // second a 60 Hz frame subtracts 5.4 degrees; fmod keeps the angle from growing without
        // bound.
        angle = std::fmod(angle - turnsPerSecond * 360.0f * float(engine().time().unscaledDeltaTime()), 360.0f);
        transform().setLocalEulerAngles({0, 0, angle});
    }
}

AnimLoading* AnimLoading::AddAnimLoading(engine::SceneObject* parentObj) {
    engine::Engine* e = engine::Engine::current();
    engine::SceneObject* o = e ? e->resources().instantiate(kTemplatePath) : nullptr;
    if (!o) return nullptr;
    o->setParent(parentObj);
    o->setAsLastSibling();
    o->transform().setLocalPosition({0, 0, 0});
    o->transform().setLocalScale({100, 100, 100});
    return o->getComponent<AnimLoading>();
}

void AnimLoading::RegisterTemplate(engine::Engine& engine) {
    engine.resources().registerTemplate(kTemplatePath, [](engine::Engine& e, engine::SceneObject* parent) {
        engine::SceneObject* root = e.createObject("PreAnimLoading", parent);
        auto* rect = root->addComponent<engine::ui::RectTransform>();
        rect->setSizeDelta({0.64f, 0.64f});  // scaled by 100 where it is placed
        auto* image = root->addComponent<engine::ui::Image>();
        image->setSprite(ArcSprite());
        // Starts fully transparent, so nothing shows before onUpdate sets the colour.
        image->setColor({0, 0, 0, 0});
        image->setRaycastTarget(false);
        root->addComponent<AnimLoading>();
        return root;
    });
}
