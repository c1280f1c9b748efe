/*
 * Routes the handler calls made on this component to the listeners stored for the matching event
 * type. The one-line overrides differ just in the type they pass; fire does the matching and
 * calling.
 */
#include "engine/ui/EventTrigger.h"

#include "engine/ui/EventData.h"

namespace engine::ui {

// Listeners run in the order they were added. Because a copy is walked, one added during the event
// is first called at the next event, and one cleared during it still runs this time. Empty
// functions are skipped, since calling one would throw.
void EventTrigger::fire(EventTriggerType type, BaseEventData& e) {
    auto snapshot = entries_;  // a listener may add or clear entries
    for (auto& entry : snapshot)
        if (entry.type == type && entry.listener) entry.listener(e);
}

void EventTrigger::onPointerEnter(PointerEventData& e) { fire(EventTriggerType::PointerEnter, e); }
void EventTrigger::onPointerExit(PointerEventData& e) { fire(EventTriggerType::PointerExit, e); }
void EventTrigger::onPointerDown(PointerEventData& e) { fire(EventTriggerType::PointerDown, e); }
void EventTrigger::onPointerUp(PointerEventData& e) { fire(EventTriggerType::PointerUp, e); }
void EventTrigger::onPointerClick(PointerEventData& e) { fire(EventTriggerType::PointerClick, e); }
void EventTrigger::onDrag(PointerEventData& e) { fire(EventTriggerType::Drag, e); }
void EventTrigger::onDrop(PointerEventData& e) { fire(EventTriggerType::Drop, e); }
void EventTrigger::onScroll(PointerEventData& e) { fire(EventTriggerType::Scroll, e); }
void EventTrigger::onInitializePotentialDrag(PointerEventData& e) {
    fire(EventTriggerType::InitializePotentialDrag, e);
}
void EventTrigger::onBeginDrag(PointerEventData& e) { fire(EventTriggerType::BeginDrag, e); }
void EventTrigger::onEndDrag(PointerEventData& e) { fire(EventTriggerType::EndDrag, e); }

}  // namespace engine::ui
