#pragma once
// A behaviour attached to a scene object. The engine calls the hooks itself,
// in this order over a component's life:
//
//   onCreate    once, when its object is first active in the hierarchy
//   onEnable    every time it becomes enabled and active
//   onStart     once, before its first onUpdate
//   onFixedUpdate / onUpdate / onLateUpdate   per fixed step / frame
//   onDisable   every time it stops being enabled and active
//   onDestroy   once, if onCreate ran
//
// No hook needs to call a base-class version for the engine to work.
// Routines started here stop when the component is destroyed or its object
// is deactivated (disabling the component alone does not stop them).
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class Engine;
class SceneObject;
class Transform;

class Component : public Object {
public:
    ~Component() override;

    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    Engine& engine() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    template <typename T>
    T* getComponent() const;

    // Starts a routine owned by this component. On an inactive object the
    // routine is not started: an error is logged and the handle is empty.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();
    bool isRunning(RoutineHandle handle) const;

protected:
    Component() = default;

    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onStart() {}
    virtual void onFixedUpdate() {}
    virtual void onUpdate() {}
    virtual void onLateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

private:
    friend class Engine;
    friend class SceneObject;

    // The per-frame hooks a component type overrides: the engine's passes
    // skip the others without touching the component. A hook counts as kept
    // only when its name, looked up in T, finds Component's own declaration;
    // anything else (an override, public or not, in T or a base between)
    // counts as overridden.
    enum FrameHook : uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4, kAllFrameHooks = 7 };
    template <typename T>
    static constexpr uint8_t frameHooksOf() {
        using Hook = void (Component::*)();
        uint8_t hooks = 0;
        if (!requires { requires std::is_same_v<decltype(&T::onFixedUpdate), Hook>; }) hooks |= kFixedUpdate;
        if (!requires { requires std::is_same_v<decltype(&T::onUpdate), Hook>; }) hooks |= kUpdate;
        if (!requires { requires std::is_same_v<decltype(&T::onLateUpdate), Hook>; }) hooks |= kLateUpdate;
        return hooks;
    }

    SceneObject* object_ = nullptr;
    uint8_t frameHooks_ = kAllFrameHooks;  // set by SceneObject::addComponent
    size_t slot_ = 0;                      // index in the engine's component table
    bool enabled_ = true;
    bool created_ = false;  // onCreate ran
    bool started_ = false;  // onStart ran
    bool live_ = false;     // onEnable ran without a matching onDisable
    bool destroyPending_ = false;
    bool destroyed_ = false;  // onDestroy ran
    std::vector<RoutineHandle> routines_;
};

}  // namespace engine

#include "engine/core/SceneObject.h"

namespace engine {
template <typename T>
T* Component::getComponent() const {
    return object_->getComponent<T>();
}
}  // namespace engine
