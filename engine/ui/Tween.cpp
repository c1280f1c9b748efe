/*
 * Runs scale and colour animations through a TweenState shared by the caller's handle and the
 * driver's list. The start functions fill a state and add it to the engine's TweenDriver, whose
 * late update advances the time, applies the eased value and completes the tween. The starting
 * value is read on the first advance, not at creation, so a change made to the target before then
 * counts. Setting done is what ends a tween; the driver drops ended states at the close of its
 * next pass.
 */
#include "engine/ui/Tween.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TweenDriver.h"

namespace engine::ui {

struct TweenState {
    enum class Kind { Scale, Color } kind;
    Ref<SceneObject> object;
    Ref<Graphic> graphic;
    glm::vec4 from{0.0f}, to{0.0f};
    bool started = false;
    float duration = 0, elapsed = 0;
    Ease ease = Ease::OutQuad;
    bool unscaled = false;
    bool done = false;
    std::function<void()> complete;

    bool targetAlive() const { return kind == Kind::Scale ? bool(object) : bool(graphic); }
    // Maps both kinds to a scene object, so killAll can match a colour tween by the object its
    // graphic sits on. Null once the target is gone.
    SceneObject* owner() const { return kind == Kind::Scale ? object.get() : (graphic ? &graphic->object() : nullptr); }

    void begin() {
        if (kind == Kind::Scale) from = glm::vec4(object->transform().localScale(), 0);
        else from = graphic->color();
        started = true;
    }
    void apply(float t) {
        glm::vec4 v = from + (to - from) * applyEase(ease, t);
        if (kind == Kind::Scale) object->transform().setLocalScale(glm::vec3(v));
        else graphic->setColor(v);
    }
    void finish(bool runCompletion) {
        done = true;
        if (runCompletion && complete) {
            // Moved out before the call, with done already set: this callback runs at most once,
            // and a kill() made from inside it returns early.
            auto f = std::move(complete);
            complete = nullptr;
            f();
        }
    }
};

float applyEase(Ease e, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (e) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        // The halves meet at t = 0.5: 2 * 0.25 and -1 + 3 * 0.5 both give 0.5.
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::OutCubic: {
            float u = t - 1;
            return u * u * u + 1;
        }
    }
    return t;
}

bool TweenHandle::isActive() const { return s_ && !s_->done && s_->targetAlive(); }

void TweenHandle::kill(bool complete) {
    if (!s_ || s_->done) return;
    if (complete && s_->targetAlive()) {
        if (!s_->started) s_->begin();
        s_->apply(1.0f);
        s_->finish(true);
    } else {
        s_->finish(false);
    }
}

TweenHandle& TweenHandle::setEase(Ease e) {
    if (s_) s_->ease = e;
    return *this;
}

TweenHandle& TweenHandle::setUnscaled(bool u) {
    if (s_) s_->unscaled = u;
    return *this;
}

TweenHandle& TweenHandle::onComplete(std::function<void()> f) {
    if (s_) s_->complete = std::move(f);
    return *this;
}

TweenDriver& TweenDriver::of(Engine& engine) {
    if (auto* d = engine.findObjectOfType<TweenDriver>(true)) return *d;
    SceneObject* o = engine.createObject("TweenDriver");
    engine.markPersistent(o);
    return *o->addComponent<TweenDriver>();
}

size_t TweenDriver::runningCount() const {
    return size_t(std::count_if(tweens_.begin(), tweens_.end(), [](auto& t) { return !t->done; }));
}

void TweenDriver::onLateUpdate() {
    const Time& time = engine().time();
    auto snapshot = tweens_;  // completions may start new tweens
    for (auto& t : snapshot) {
        // A completion earlier in this same pass may have killed this one.
        if (t->done) continue;
        if (!t->targetAlive()) {
            t->done = true;
            continue;
        }
        if (!t->started) t->begin();
        t->elapsed += float(t->unscaled ? time.unscaledDeltaTime() : time.deltaTime());
        // With a duration of 0.5 and elapsed going from 0.4 to 0.6, k is 1.2: the value is applied
        // at 1 and the tween finishes. A duration of zero or less ends on the first update.
        float k = t->duration > 0 ? t->elapsed / t->duration : 1.0f;
        t->apply(std::min(k, 1.0f));
        if (k >= 1.0f) t->finish(true);
    }
    // Tweens added by completions are in this list but not in the snapshot, so they survive here
    // and begin on the next pass.
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](auto& t) { return t->done; }), tweens_.end());
}

namespace tween {

namespace {
TweenHandle start(Engine& e, std::shared_ptr<TweenState> s) {
    TweenDriver::of(e).add(s);
    return TweenHandle(std::move(s));
}
}  // namespace

TweenHandle scaleTo(SceneObject& target, glm::vec3 to, float seconds) {
    auto s = std::make_shared<TweenState>();
    s->kind = TweenState::Kind::Scale;
    s->object = &target;
    s->to = glm::vec4(to, 0);
    s->duration = seconds;
    return start(target.engine(), s);
}

TweenHandle colorTo(Graphic& target, glm::vec4 to, float seconds) {
    auto s = std::make_shared<TweenState>();
    s->kind = TweenState::Kind::Color;
    s->graphic = &target;
    s->to = to;
    s->duration = seconds;
    return start(target.engine(), s);
}

TweenHandle fadeTo(Graphic& target, float alpha, float seconds) {
    // Red, green and blue are taken now and become part of the target, so a recolouring before the
    // first update is animated back to them.
    glm::vec4 c = target.color();
    c.a = alpha;
    return colorTo(target, c, seconds);
}

void killAll(SceneObject& target, bool complete) {
    for (auto& t : TweenDriver::of(target.engine()).tweens())
        if (!t->done && t->owner() == &target) TweenHandle(t).kill(complete);
}

}  // namespace tween

}  // namespace engine::ui
