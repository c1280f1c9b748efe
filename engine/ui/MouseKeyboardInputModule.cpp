/*
 * Turns each frame's mouse and key state into UI events. The selected object is updated first;
 * then the single pointer is refreshed, raycast and passed through press, move, drag and scroll
 * handling. Return or Escape comes last, because it depends on whether the selected object used
 * its update.
 */
#include "engine/ui/MouseKeyboardInputModule.h"

#include "engine/core/Engine.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"

namespace engine::ui {

void MouseKeyboardInputModule::process() {
    Input& in = engine().input();
    bool selectedUsed = sendUpdateEventToSelectedObject();

    PointerEventData& p = pointer_;
    p.eventSystem = eventSystem();
    p.reset();
    glm::vec2 pos = in.mousePosition();
    // The first call has no earlier position, so its delta is zero rather than a jump from the
    // origin.
    p.delta = hasLast_ ? pos - lastPosition_ : glm::vec2(0.0f);
    lastPosition_ = pos;
    hasLast_ = true;
    p.position = pos;
    p.scrollDelta = {0.0f, in.scrollDelta()};
    p.button = MouseButton::Left;
    if (EventSystem* es = eventSystem()) es->raycastAll(p, raycastCache_);
    p.pointerCurrentRaycast = findFirstRaycast(raycastCache_);
    raycastCache_.clear();

    processPress(p, in.mouseButtonDown(MouseButton::Left), in.mouseButtonUp(MouseButton::Left));
    processMove(p);
    processDrag(p);
    if (p.scrollDelta.y != 0.0f)
        events::executeHierarchy<ScrollHandler>(p.pointerCurrentRaycast.object.get(),
                                                [&](ScrollHandler& h) { h.onScroll(p); });

    EventSystem* es = eventSystem();
    // The selection is read only now because pointer handlers may have changed it. Return wins
    // when both keys are down.
    if (!selectedUsed && es && es->currentSelectedGameObject()) {
        BaseEventData& d = baseEventData();
        if (in.keyDown(Key::Return))
            events::execute<SubmitHandler>(es->currentSelectedGameObject(), [&](SubmitHandler& h) { h.onSubmit(d); });
        else if (in.keyDown(Key::Escape))
            events::execute<CancelHandler>(es->currentSelectedGameObject(), [&](CancelHandler& h) { h.onCancel(d); });
    }
}

}  // namespace engine::ui
