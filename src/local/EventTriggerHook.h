#pragma once
// Adds a listener for one UI event to an object's event trigger, adding the
// trigger when the object has none.
#include "engine/core/SceneObject.h"
#include "engine/ui/EventTrigger.h"

inline void OnEventTriggerEvent(engine::SceneObject& object, engine::ui::EventTriggerType type,
                                engine::ui::EventTrigger::Listener listener) {
    auto* trigger = object.getComponent<engine::ui::EventTrigger>();
    if (!trigger) trigger = object.addComponent<engine::ui::EventTrigger>();
    trigger->addListener(type, std::move(listener));
}
