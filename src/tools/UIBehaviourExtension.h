#pragma once
// One-line helpers for scene objects: a single coordinate of a position, the
// alpha of a colour, and event-trigger hookup that chains.
#include <functional>
#include <type_traits>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Graphic.h"

class UIBehaviourExtension {
public:
    static void SetPosX(engine::Transform& trans, float value);
    static void SetPosY(engine::Transform& trans, float value);
    static void SetPosZ(engine::Transform& trans, float value);
    static void SetLocalPosX(engine::Transform& trans, float value);
    static void SetLocalPosY(engine::Transform& trans, float value);
    static void SetLocalPosZ(engine::Transform& trans, float value);
    static void ChangeAlpha(engine::ui::Graphic& image, float alpha);

    // Adds a listener for type to the trigger of self's object (adding the
    // trigger when missing) and returns self for the next call.
    template <typename T>
    static T& OnEventTriggerEvent(T& self, engine::ui::EventTriggerType type,
                                  std::function<void(engine::ui::BaseEventData&)> action) {
        engine::SceneObject& object = objectOf(self);
        auto* trigger = object.getComponent<engine::ui::EventTrigger>();
        if (!trigger) trigger = object.addComponent<engine::ui::EventTrigger>();
        trigger->addListener(type, std::move(action));
        return self;
    }

private:
    template <typename T>
    static engine::SceneObject& objectOf(T& self) {
        if constexpr (std::is_base_of_v<engine::SceneObject, T>) return self;
        else return self.object();
    }
};
