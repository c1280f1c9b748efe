#pragma once
// A vertical scroll view: the content (a child of the viewport) moves under
// the viewport by dragging or the wheel, keeps moving with inertia after a
// release and springs back when pulled past its ends. The normalised
// position runs from 1 (top) to 0 (bottom).
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
public:
    RectTransform* content() const { return content_.get(); }
    void setContent(RectTransform* c) { content_ = c; }
    RectTransform* viewport() const { return viewport_.get(); }
    void setViewport(RectTransform* v) { viewport_ = v; }

    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept per second
    // Canvas units per wheel notch; 0: one row of the content's grid (a fifth
    // of the view without a grid).
    float scrollSensitivity = 0.0f;
    float wheelStep();
    // False: the wheel leaves the content alone (a feed steps whole videos instead).
    bool takesWheel = true;

    float verticalNormalizedPosition();
    void setVerticalNormalizedPosition(float v);
    glm::vec2 velocity() const { return velocity_; }
    void setVelocity(glm::vec2 v) { velocity_ = v; }
    void stopMovement() { velocity_ = {0, 0}; }
    bool isDragging() const { return dragging_; }
    // Raised with (0, vertical normalised position) when the content moves.
    Event<glm::vec2>& onValueChanged() { return onValueChanged_; }

    void onInitializePotentialDrag(PointerEventData&) override { velocity_ = {0, 0}; }
    void onBeginDrag(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onEndDrag(PointerEventData& e) override;
    void onScroll(PointerEventData& e) override;

protected:
    void onLateUpdate() override;
    void onDisable() override {
        dragging_ = false;
        velocity_ = {0, 0};
    }

private:
    struct Bounds {
        float min, max;
    };
    Bounds viewBounds();
    Bounds contentBounds();
    // How far the content is past its allowed range (0 inside).
    float overshoot(float contentY);
    void setContentY(float y);
    RectTransform& viewRect();

    Ref<RectTransform> content_, viewport_;
    bool dragging_ = false;
    glm::vec2 pointerStart_{0.0f};
    float contentStartY_ = 0;
    float prevY_ = 0;
    bool havePrev_ = false;
    glm::vec2 velocity_{0.0f};
    Event<glm::vec2> onValueChanged_;
};

}  // namespace engine::ui
