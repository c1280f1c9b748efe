#pragma once
// A selectable that raises onClick on a pointer click or a submit.
#include "engine/core/Event.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Button : public Selectable, public PointerClickHandler, public SubmitHandler {
public:
    Event<>& onClick() { return onClick_; }
    // Clicks as if pressed (for code that "presses" a button).
    void press() {
        if (isInteractableInHierarchy()) onClick_.invoke();
    }

    void onPointerClick(PointerEventData& e) override {
        if (e.button == MouseButton::Left) press();
    }
    void onSubmit(BaseEventData&) override { press(); }

private:
    Event<> onClick_;
};

}  // namespace engine::ui
