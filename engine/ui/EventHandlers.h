/*
 * Gives each UI event its own one-method interface, so a component opts in by inheriting the
 * interface and events::execute finds it among an object's components with dynamic_cast. Pointer,
 * drag, drop and scroll handlers receive the full pointer record; selection, submit and cancel
 * handlers receive the base record, since no pointer need be involved. The methods are pure
 * virtual, so a component that inherits an interface must define its method before it can be
 * created.
 */
#pragma once
// Interfaces a component implements to receive UI events. A component may
// implement any number of them.
namespace engine::ui {

// Declarations are enough here because the handlers take the records by reference; a source file
// that reads their fields must include EventData.h.
class BaseEventData;
class PointerEventData;

// The virtual destructor here and in the interfaces below lets an object deleted through a handler
// pointer still be destroyed completely.
struct PointerEnterHandler {
    virtual ~PointerEnterHandler() = default;
    virtual void onPointerEnter(PointerEventData&) = 0;
};
struct PointerExitHandler {
    virtual ~PointerExitHandler() = default;
    virtual void onPointerExit(PointerEventData&) = 0;
};
struct PointerDownHandler {
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(PointerEventData&) = 0;
};
struct PointerUpHandler {
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(PointerEventData&) = 0;
};
struct PointerClickHandler {
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(PointerEventData&) = 0;
};
struct InitializePotentialDragHandler {
    virtual ~InitializePotentialDragHandler() = default;
    virtual void onInitializePotentialDrag(PointerEventData&) = 0;
};
struct BeginDragHandler {
    virtual ~BeginDragHandler() = default;
    virtual void onBeginDrag(PointerEventData&) = 0;
};
struct DragHandler {
    virtual ~DragHandler() = default;
    virtual void onDrag(PointerEventData&) = 0;
};
struct EndDragHandler {
    virtual ~EndDragHandler() = default;
    virtual void onEndDrag(PointerEventData&) = 0;
};
struct DropHandler {
    virtual ~DropHandler() = default;
    virtual void onDrop(PointerEventData&) = 0;
};
struct ScrollHandler {
    virtual ~ScrollHandler() = default;
    virtual void onScroll(PointerEventData&) = 0;
};
struct UpdateSelectedHandler {
    virtual ~UpdateSelectedHandler() = default;
    virtual void onUpdateSelected(BaseEventData&) = 0;
};
struct SelectHandler {
    virtual ~SelectHandler() = default;
    virtual void onSelect(BaseEventData&) = 0;
};
struct DeselectHandler {
    virtual ~DeselectHandler() = default;
    virtual void onDeselect(BaseEventData&) = 0;
};
struct SubmitHandler {
    virtual ~SubmitHandler() = default;
    virtual void onSubmit(BaseEventData&) = 0;
};
struct CancelHandler {
    virtual ~CancelHandler() = default;
    virtual void onCancel(BaseEventData&) = 0;
};

}  // namespace engine::ui
