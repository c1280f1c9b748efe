/*
 * Turns pointer, selection and interactable changes into flags and derives the one state shown
 * from them. Each handler updates its flag and then calls applyState, which works out the state
 * afresh and sets the target's tint or scale, or starts a tint fade that onUpdate carries on frame
 * by frame. Taking the selection is only a request to the EventSystem; the flag itself changes in
 * onSelect and onDeselect.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/Engine.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventSystem.h"

namespace engine::ui {

// The order of the tests is the priority: a widget both selected and hovered reports Selected, and
// its highlight shows only after it is deselected.
SelectionState Selectable::currentState() const {
    if (!interactable_) return SelectionState::Disabled;
    if (pointerDown_) return SelectionState::Pressed;
    if (hasSelection_) return SelectionState::Selected;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::setInteractable(bool on) {
    if (interactable_ == on) return;
    interactable_ = on;
    // Dropping the press keeps a widget enabled again before the release from showing Pressed.
    // pointerInside_ stays, so a hovered widget can return to Highlighted.
    if (!on) {
        pointerDown_ = false;
        if (auto* es = EventSystem::current(engine()); es && es->currentSelectedGameObject() == &object())
            es->setSelectedGameObject(nullptr);
    }
    applyState(false);
}

void Selectable::select() {
    // Does nothing while a selection change is already under way, so a select handler cannot start
    // a nested one.
    if (auto* es = EventSystem::current(engine()); es && !es->alreadySelecting()) es->setSelectedGameObject(&object());
}

void Selectable::onPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    applyState(false);
}

void Selectable::onPointerExit(PointerEventData&) {
    pointerInside_ = false;
    applyState(false);
}

void Selectable::onPointerDown(PointerEventData& e) {
    if (e.button != MouseButton::Left || !isInteractableInHierarchy()) return;
    select();
    pointerDown_ = true;
    applyState(false);
    onSelectablePointerDown(e);
}

void Selectable::onPointerUp(PointerEventData& e) {
    // Interactability is not checked here: a release must end the press even if the widget was
    // disabled in between.
    if (e.button != MouseButton::Left) return;
    pointerDown_ = false;
    applyState(false);
}

void Selectable::onSelect(BaseEventData& e) {
    hasSelection_ = true;
    applyState(false);
    onSelectableSelect(e);
}

void Selectable::onDeselect(BaseEventData& e) {
    onSelectableDeselect(e);
    hasSelection_ = false;
    applyState(false);
}

void Selectable::onDisable() {
    onSelectableDisable();
    pointerInside_ = pointerDown_ = hasSelection_ = false;
    // Instant, because a fade depends on further onUpdate calls to finish.
    applyState(true);
}

void Selectable::applyState(bool instant) {
    Graphic* g = target_.get();
    if (!g) return;
    SelectionState s = currentState();
    if (transition_ == Transition::ColorTint) {
        glm::vec4 c = s == SelectionState::Disabled      ? colors_.disabled
                      : s == SelectionState::Pressed     ? colors_.pressed
                      : s == SelectionState::Selected    ? colors_.selected
                      : s == SelectionState::Highlighted ? colors_.highlighted
                                                         : colors_.normal;
        if (instant || colors_.fadeDuration <= 0) {
            g->setTint(c);
            fadeLength_ = 0;
        } else {
            // Starts from the tint now on screen, so a state change halfway through a fade does
            // not jump.
            tintFrom_ = g->tint();
            tintTo_ = c;
            fadeTime_ = 0;
            fadeLength_ = colors_.fadeDuration;
        }
    } else if (transition_ == Transition::Scale) {
        float k = s == SelectionState::Disabled      ? scales_.disabled
                  : s == SelectionState::Pressed     ? scales_.pressed
                  : s == SelectionState::Selected    ? scales_.selected
                  : s == SelectionState::Highlighted ? scales_.highlighted
                                                     : scales_.normal;
        g->transform().setLocalScale(glm::vec3(k));
    }
}

void Selectable::onUpdate() {
    // A positive fadeLength_ marks a running fade. Unscaled time keeps it independent of the
    // game's time scale; 0.025 s into a 0.1 s fade, t is 0.25.
    if (Graphic* g = fadeLength_ > 0 ? target_.get() : nullptr) {
        fadeTime_ += float(engine().time().unscaledDeltaTime());
        float t = std::min(fadeTime_ / fadeLength_, 1.0f);
        g->setTint(tintFrom_ + (tintTo_ - tintFrom_) * t);
        if (t >= 1.0f) fadeLength_ = 0;
    }
    onSelectableUpdate();
}

}  // namespace engine::ui
