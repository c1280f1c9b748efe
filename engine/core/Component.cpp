/*
 * Switches a component on and off and keeps the handles of the routines it started, which the
 * engine's scheduler runs. live_ pairs onEnable with onDisable: it changes before the hook is
 * called, so a hook that toggles the component again sees the new state.
 */
#include "engine/core/Component.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return object_->transform(); }
Engine& Component::engine() const { return object_->engine(); }
const std::string& Component::name() const { return object_->name(); }

bool Component::isActiveAndEnabled() const { return live_; }

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (destroyed_ || destroyPending_) return;
    Engine& e = engine();
    if (enabled) {
        // Before onCreate, or while the object is inactive, only the flag changes; the engine
        // calls onEnable later, on creation or activation.
        if (created_ && object_->activeInHierarchy() && !live_) {
            live_ = true;
            onEnable();
        }
    } else if (live_) {
        live_ = false;
        onDisable();
    }
    (void)e;
}

RoutineHandle Component::startRoutine(Routine routine) {
    if (destroyed_ || !object_->activeInHierarchy()) {
        Log::error("Routine==>not started: object \"" + object_->name() + "\" is inactive");
        return {};
    }
    RoutineScheduler& s = engine().routines();
    // Drops the handles of finished routines, so the list does not grow with every start.
    std::erase_if(routines_, [&](RoutineHandle h) { return !s.isRunning(h); });
    RoutineHandle h = s.start(std::move(routine));
    if (h) routines_.push_back(h);
    return h;
}

void Component::stopRoutine(RoutineHandle handle) {
    if (handle.empty()) return;
    engine().routines().stop(handle);
    std::erase(routines_, handle);
}

void Component::stopAllRoutines() {
    // The list is taken first, so the loop does not walk routines_ while routines are being
    // stopped.
    auto handles = std::move(routines_);
    routines_.clear();
    for (auto h : handles) engine().routines().stop(h);
}

bool Component::isRunning(RoutineHandle handle) const { return engine().routines().isRunning(handle); }

}  // namespace engine
