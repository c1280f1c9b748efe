#pragma once
// Sending an event to an object: every active, enabled component of the
// object that implements the handler receives it, in component order. The
// hierarchy form sends it to the nearest object up from a start that has
// such a handler. Handlers may destroy or deactivate anything; the list of
// receivers is taken before the first call and re-checked before each.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace engine::ui::events {

template <typename H>
bool canHandle(const SceneObject* o) {
    if (!o || !o->activeInHierarchy()) return false;
    for (auto& c : o->components())
        if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
    return false;
}

template <typename H, typename F>
bool execute(SceneObject* target, F&& call) {
    if (!target || !target->activeInHierarchy()) return false;
    std::vector<Ref<Component>> receivers;
    for (auto& c : target->components())
        if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) receivers.emplace_back(c.get());
    for (auto& r : receivers) {
        Component* c = r.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        call(*dynamic_cast<H*>(c));
    }
    return !receivers.empty();
}

template <typename H>
SceneObject* getEventHandler(SceneObject* start) {
    for (SceneObject* o = start; o; o = o->parent())
        if (canHandle<H>(o)) return o;
    return nullptr;
}

template <typename H, typename F>
SceneObject* executeHierarchy(SceneObject* start, F&& call) {
    SceneObject* handler = getEventHandler<H>(start);
    if (handler) execute<H>(handler, call);
    return handler;
}

}  // namespace engine::ui::events
