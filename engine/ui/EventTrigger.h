/*
 * Implements the UI handler interfaces in one component and passes their events to stored
 * functions. addListener records a type and a function, the overrides name their type, and fire
 * runs the entries that match.
 */
#pragma once
// Calls listeners for chosen UI events on its object, for code that wants
// an event without writing a handler component.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"

namespace engine::ui {

// Selects which listeners fire runs; each value is passed by exactly one override of EventTrigger,
// so a new value needs a matching handler override to be raised.
enum class EventTriggerType {
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    Drag,
    Drop,
    Scroll,
    UpdateSelected,
    Select,
    Deselect,
    InitializePotentialDrag,
    BeginDrag,
    EndDrag,
    Submit,
    Cancel
};

// Inheriting a handler interface is what makes events::canHandle accept a component, whether or
// not a listener is stored. An active, enabled trigger therefore makes its object the receiver
// when an event is sent up the hierarchy, and the objects above it do not get that event.
class EventTrigger : public Component,
                     public PointerEnterHandler,
                     public PointerExitHandler,
                     public PointerDownHandler,
                     public PointerUpHandler,
                     public PointerClickHandler,
                     public DragHandler,
                     public DropHandler,
                     public ScrollHandler,
                     public UpdateSelectedHandler,
                     public SelectHandler,
                     public DeselectHandler,
                     public InitializePotentialDragHandler,
                     public BeginDragHandler,
                     public EndDragHandler,
                     public SubmitHandler,
                     public CancelHandler {
public:
    using Listener = std::function<void(BaseEventData&)>;
    // Adding does not replace: the same type can be registered several times and each entry is
    // called. For pointer, drag, drop and scroll types the record passed is really a
    // PointerEventData, which a listener may cast to.
    void addListener(EventTriggerType type, Listener listener) { entries_.push_back({type, std::move(listener)}); }
    // Drops the listeners of every type; there is no removal of a single one.
    void clear() { entries_.clear(); }

    void onPointerEnter(PointerEventData& e) override;
    void onPointerExit(PointerEventData& e) override;
    void onPointerDown(PointerEventData& e) override;
    void onPointerUp(PointerEventData& e) override;
    void onPointerClick(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onDrop(PointerEventData& e) override;
    void onScroll(PointerEventData& e) override;
    void onUpdateSelected(BaseEventData& e) override { fire(EventTriggerType::UpdateSelected, e); }
    void onSelect(BaseEventData& e) override { fire(EventTriggerType::Select, e); }
    void onDeselect(BaseEventData& e) override { fire(EventTriggerType::Deselect, e); }
    void onInitializePotentialDrag(PointerEventData& e) override;
    void onBeginDrag(PointerEventData& e) override;
    void onEndDrag(PointerEventData& e) override;
    void onSubmit(BaseEventData& e) override { fire(EventTriggerType::Submit, e); }
    void onCancel(BaseEventData& e) override { fire(EventTriggerType::Cancel, e); }

private:
    void fire(EventTriggerType type, BaseEventData& e);
    struct Entry {
        EventTriggerType type;
        Listener listener;
    };
    std::vector<Entry> entries_;
};

}  // namespace engine::ui
