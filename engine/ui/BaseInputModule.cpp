/*
 * Turns a pointer's raycast result and button state into calls on UI handlers: enter and exit,
 * down, up, click, drag and drop. What is hovered, pressed and dragged is remembered in
 * PointerEventData, so one pointer needs the same object from press to release, with its position
 * and current raycast filled in before each call. processPress() records a drag candidate,
 * processDrag() turns it into a drag once the pointer has moved far enough, and the release in
 * processPress() ends it.
 */
#include "engine/ui/BaseInputModule.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"

namespace engine::ui {

EventSystem* BaseInputModule::eventSystem() const {
    if (auto* es = object().getComponent<EventSystem>()) return es;
    return EventSystem::current(engine());
}

// Every call resets and returns the same object, so a reference from an earlier call sees its
// contents replaced.
BaseEventData& BaseInputModule::baseEventData() {
    base_.eventSystem = eventSystem();
    base_.reset();
    return base_;
}

// The order of the list decides, so the caller must put the preferred hit first.
RaycastResult BaseInputModule::findFirstRaycast(const std::vector<RaycastResult>& results) {
    for (const RaycastResult& r : results)
        if (r.isValid()) return r;
    return {};
}

namespace {
// Returns the nearest shared ancestor, where an object counts as its own: for a parent and its
// child that is the parent. Null when the two share no tree or either is null.
SceneObject* commonRoot(SceneObject* a, SceneObject* b) {
    for (SceneObject* x = a; x; x = x->parent())
        for (SceneObject* y = b; y; y = y->parent())
            if (x == y) return x;
    return nullptr;
}
}  // namespace

// Moves the hover to newEnter and notifies only the objects whose state changes. Going from A/B/C
// to A/B/D, the common root is B: C gets an exit, D gets an enter, and A and B hear nothing. A
// null newEnter sends exits to everything in hovered.
void BaseInputModule::handlePointerExitAndEnter(PointerEventData& data, SceneObject* newEnter) {
    if (!newEnter || !data.pointerEnter) {
        // Works on a copy because the handlers receive data and could change hovered during the
        // loop.
        auto hovered = data.hovered;
        for (auto& h : hovered)
            events::execute<PointerExitHandler>(h.get(), [&](PointerExitHandler& x) { x.onPointerExit(data); });
        data.hovered.clear();
        if (!newEnter) {
            data.pointerEnter = nullptr;
            return;
        }
    }
    if (data.pointerEnter.get() == newEnter && newEnter) return;
    // Without an old object the root is null, so the whole chain above newEnter is entered.
    SceneObject* root = commonRoot(data.pointerEnter.get(), newEnter);
    if (SceneObject* old = data.pointerEnter.get()) {
        for (SceneObject* t = old; t && t != root; t = t->parent()) {
            // An exit handler may destroy t. The Ref reveals that, and the loop then stops before
            // t->parent() would touch a dead object.
            Ref<SceneObject> keep(t);
            events::execute<PointerExitHandler>(t, [&](PointerExitHandler& x) { x.onPointerExit(data); });
            auto& hv = data.hovered;
            hv.erase(std::remove_if(hv.begin(), hv.end(),
                                    [&](const Ref<SceneObject>& r) { return r.get() == t || !r; }),
                     hv.end());
            if (!keep) break;
        }
    }
    data.pointerEnter = newEnter;
    for (SceneObject* t = newEnter; t && t != root; t = t->parent()) {
        events::execute<PointerEnterHandler>(t, [&](PointerEnterHandler& x) { x.onPointerEnter(data); });
        data.hovered.emplace_back(t);
    }
}

// Only ever clears the selection. A press on the selected object's own handler keeps it, and
// selecting something new is left to others.
void BaseInputModule::deselectIfSelectionChanged(SceneObject* current, BaseEventData& data) {
    EventSystem* es = eventSystem();
    if (!es) return;
    SceneObject* selectHandler = events::getEventHandler<SelectHandler>(current);
    if (selectHandler != es->currentSelectedGameObject()) es->setSelectedGameObject(nullptr, &data);
}

bool BaseInputModule::sendUpdateEventToSelectedObject() {
    EventSystem* es = eventSystem();
    if (!es || !es->currentSelectedGameObject()) return false;
    BaseEventData& d = baseEventData();
    events::execute<UpdateSelectedHandler>(es->currentSelectedGameObject(),
                                           [&](UpdateSelectedHandler& h) { h.onUpdateSelected(d); });
    return d.used;
}

// When both flags are set, the press is handled first, so a tap that begins and ends within one
// call can still click.
void BaseInputModule::processPress(PointerEventData& data, bool pressed, bool released) {
    SceneObject* current = data.pointerCurrentRaycast.object.get();
    if (pressed) {
        data.eligibleForClick = true;
        data.delta = {0, 0};
        data.dragging = false;
        data.useDragThreshold = true;
        data.pressPosition = data.position;
        data.pointerPressRaycast = data.pointerCurrentRaycast;
        deselectIfSelectionChanged(current, data);
        // A pointer may press where it never hovered; this makes the enter precede the down.
        if (data.pointerEnter.get() != current) handlePointerExitAndEnter(data, current);

        SceneObject* newPressed = events::executeHierarchy<PointerDownHandler>(current, [&](PointerDownHandler& h) {
            h.onPointerDown(data);
        });
        // An object that handles clicks but not downs still has to become pointerPress, or the
        // comparison on release would fail.
        if (!newPressed) newPressed = events::getEventHandler<PointerClickHandler>(current);
        double now = engine().time().unscaledTime();
        // Measured from press to press on the same object: presses at 1.0 and 1.2 s give a count
        // of 2, and one at 1.6 s starts again at 1.
        if (newPressed && newPressed == data.lastPress.get() && now - data.clickTime < 0.3) ++data.clickCount;
        else data.clickCount = 1;
        data.clickTime = now;
        data.pointerPress = newPressed;
        data.rawPointerPress = current;
        // Merely a candidate: dragging stays false until processDrag() sees enough movement.
        data.pointerDrag = events::getEventHandler<DragHandler>(current);
        if (SceneObject* drag = data.pointerDrag.get())
            events::execute<InitializePotentialDragHandler>(drag, [&](InitializePotentialDragHandler& h) {
                h.onInitializePotentialDrag(data);
            });
    }
    if (released) {
        events::execute<PointerUpHandler>(data.pointerPress.get(), [&](PointerUpHandler& h) { h.onPointerUp(data); });
        SceneObject* clickHandler = events::getEventHandler<PointerClickHandler>(current);
        // A click needs the release to land on the handler that took the press. The drop is tried
        // only when no click is sent.
        if (data.pointerPress.get() && data.pointerPress.get() == clickHandler && data.eligibleForClick) {
            events::execute<PointerClickHandler>(data.pointerPress.get(),
                                                 [&](PointerClickHandler& h) { h.onPointerClick(data); });
        } else if (data.pointerDrag && data.dragging) {
            events::executeHierarchy<DropHandler>(current, [&](DropHandler& h) { h.onDrop(data); });
        }
        data.eligibleForClick = false;
        // Saved before pointerPress is cleared, since the next press compares against it to count
        // clicks.
        data.lastPress = data.pointerPress;
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
        // The end of the drag comes after the drop, so a drop handler still finds pointerDrag set.
        if (data.pointerDrag && data.dragging)
            events::execute<EndDragHandler>(data.pointerDrag.get(), [&](EndDragHandler& h) { h.onEndDrag(data); });
        data.dragging = false;
        data.pointerDrag = nullptr;
        if (current != data.pointerEnter.get()) {
            // Leaving with null first exits the whole hovered chain, shared ancestors included,
            // before current is entered afresh.
            handlePointerExitAndEnter(data, nullptr);
            handlePointerExitAndEnter(data, current);
        }
    }
}

void BaseInputModule::processMove(PointerEventData& data) {
    handlePointerExitAndEnter(data, data.pointerCurrentRaycast.object.get());
}

void BaseInputModule::processDrag(PointerEventData& data) {
    if (!data.isPointerMoving() || !data.pointerDrag) return;
    if (!data.dragging) {
        EventSystem* es = eventSystem();
        float threshold = es ? float(es->pixelDragThreshold()) : 10.0f;
        glm::vec2 d = data.position - data.pressPosition;
        // Comparing squares avoids a root: with a threshold of 10, a move of (6, 8) gives 100 >=
        // 100 and starts the drag.
        if (!data.useDragThreshold || glm::dot(d, d) >= threshold * threshold) {
            events::execute<BeginDragHandler>(data.pointerDrag.get(),
                                              [&](BeginDragHandler& h) { h.onBeginDrag(data); });
            data.dragging = true;
        }
    }
    if (data.dragging) {
        // When a drag begins on a parent of the pressed object, such as a list behind a button,
        // the button gets its up event now and can no longer be clicked by this press.
        if (data.pointerPress.get() != data.pointerDrag.get()) {
            events::execute<PointerUpHandler>(data.pointerPress.get(),
                                              [&](PointerUpHandler& h) { h.onPointerUp(data); });
            data.eligibleForClick = false;
            data.pointerPress = nullptr;
            data.rawPointerPress = nullptr;
        }
        events::execute<DragHandler>(data.pointerDrag.get(), [&](DragHandler& h) { h.onDrag(data); });
    }
}

}  // namespace engine::ui
