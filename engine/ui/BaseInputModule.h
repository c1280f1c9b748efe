#pragma once
// Base of the event system's input modules, with the steps every pointer
// module shares: raycasting, moving enter and exit between objects,
// pressing, releasing, dragging and changing the selection.
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/EventData.h"

namespace engine::ui {

class EventSystem;

class BaseInputModule : public Component {
public:
    // Every frame, for every active module: read the device.
    virtual void updateModule() {}
    // Every frame, for the module in charge: send the events.
    virtual void process() = 0;
    virtual bool isPointerOverGameObject() const { return false; }

    EventSystem* eventSystem() const;

    static RaycastResult findFirstRaycast(const std::vector<RaycastResult>& results);
    // Exits the objects the pointer left and enters the new ones, up to
    // their common ancestor; null exits everything.
    void handlePointerExitAndEnter(PointerEventData& data, SceneObject* newEnter);
    // Clears the selection when a press lands on something else.
    void deselectIfSelectionChanged(SceneObject* current, BaseEventData& data);
    bool sendUpdateEventToSelectedObject();

    // The standard press, release and drag steps on one pointer.
    void processPress(PointerEventData& data, bool pressed, bool released);
    void processMove(PointerEventData& data);
    void processDrag(PointerEventData& data);

    BaseEventData& baseEventData();

protected:
    std::vector<RaycastResult> raycastCache_;

private:
    BaseEventData base_;
};

}  // namespace engine::ui
