#pragma once
// Base of the interactive widgets: interactable flag, pointer and selection
// state, and the transition that shows it on a target graphic (a colour
// tint fading over fadeDuration, or a scale).
//
// The lifecycle hooks and the pointer and selection handlers are sealed:
// widgets add their own work in the onSelectable... hooks (after the base's
// work; deselect and disable before it, so the widget lets go first), so the
// state shown can never be left stale by a widget that forgets its base.
#include "engine/core/Object.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

enum class Transition { None, ColorTint, Scale };
enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

struct ColorBlock {
    glm::vec4 normal{1.0f};
    glm::vec4 highlighted{0.96f, 0.96f, 0.96f, 1.0f};
    glm::vec4 pressed{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 selected{0.96f, 0.96f, 0.96f, 1.0f};
    glm::vec4 disabled{0.78f, 0.78f, 0.78f, 0.5f};
    float fadeDuration = 0.1f;
};

struct ScaleBlock {
    float normal = 1.0f, highlighted = 1.05f, pressed = 0.95f, selected = 1.0f, disabled = 1.0f;
};

class Selectable : public Component,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public SelectHandler,
                   public DeselectHandler {
public:
    bool interactable() const { return interactable_; }
    void setInteractable(bool on);
    Transition transition() const { return transition_; }
    void setTransition(Transition t) {
        transition_ = t;
        applyState(true);
    }
    Graphic* targetGraphic() const { return target_.get(); }
    void setTargetGraphic(Graphic* g) {
        target_ = g;
        applyState(true);
    }
    ColorBlock& colors() { return colors_; }
    ScaleBlock& scales() { return scales_; }

    SelectionState currentState() const;
    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }
    bool isInteractableInHierarchy() const { return interactable_ && isActiveAndEnabled(); }
    void select();

    void onPointerEnter(PointerEventData&) final;
    void onPointerExit(PointerEventData&) final;
    void onPointerDown(PointerEventData&) final;
    void onPointerUp(PointerEventData&) final;
    void onSelect(BaseEventData&) final;
    void onDeselect(BaseEventData&) final;

protected:
    virtual void onSelectableEnable() {}
    virtual void onSelectableStart() {}
    virtual void onSelectableUpdate() {}
    // Runs before the base clears the pointer and selection state.
    virtual void onSelectableDisable() {}
    // A left press on an interactable widget, after it took the selection.
    virtual void onSelectablePointerDown(PointerEventData&) {}
    virtual void onSelectableSelect(BaseEventData&) {}
    virtual void onSelectableDeselect(BaseEventData&) {}

    void onEnable() final {
        applyState(true);
        onSelectableEnable();
    }
    // Colours may be set after the target; show the state they give.
    void onStart() final {
        applyState(true);
        onSelectableStart();
    }
    void onDisable() final;
    void onUpdate() final;
    void applyState(bool instant);

private:
    bool interactable_ = true;
    Transition transition_ = Transition::ColorTint;
    Ref<Graphic> target_;
    ColorBlock colors_;
    ScaleBlock scales_;
    bool pointerInside_ = false, pointerDown_ = false, hasSelection_ = false;
    glm::vec4 tintFrom_{1.0f}, tintTo_{1.0f};
    float fadeTime_ = 0, fadeLength_ = 0;
};

}  // namespace engine::ui
