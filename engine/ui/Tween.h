#pragma once
// Scale and colour animations. A tween runs on the engine's scaled time
// (unscaled when asked) from the value at its start to its target, with
// ease-out-quad unless told otherwise, and ends by itself; kill() stops it
// where it is, kill(true) jumps to the end and runs its completion. A
// target destroyed meanwhile ends the tween silently.
#include <functional>
#include <memory>

#include <glm/glm.hpp>

namespace engine {
class SceneObject;
class Engine;
}  // namespace engine

namespace engine::ui {

class Graphic;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutCubic };
float applyEase(Ease ease, float t);

struct TweenState;

class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::shared_ptr<TweenState> s) : s_(std::move(s)) {}
    bool isActive() const;
    void kill(bool complete = false);
    TweenHandle& setEase(Ease e);
    TweenHandle& setUnscaled(bool u = true);
    TweenHandle& onComplete(std::function<void()> f);

private:
    std::shared_ptr<TweenState> s_;
};

namespace tween {
TweenHandle scaleTo(SceneObject& target, glm::vec3 to, float seconds);
TweenHandle colorTo(Graphic& target, glm::vec4 to, float seconds);
TweenHandle fadeTo(Graphic& target, float alpha, float seconds);
// Stops every tween on the target (optionally completing them).
void killAll(SceneObject& target, bool complete = false);
}  // namespace tween

}  // namespace engine::ui
