/*
 * Scrolls a content rectangle vertically inside a view by changing its anchored y. Dragging, the
 * wheel, the spring and the glide each work out a new y, use overshoot to treat the ends, and hand
 * it to setContentY, which applies the layout and reports the normalized position. Dragging also
 * feeds a smoothed velocity, which onLateUpdate uses once the drag is over. Normalized positions
 * run from 0 at the bottom to 1 at the top.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventData.h"
#include "engine/ui/GridLayoutGroup.h"

namespace engine::ui {

RectTransform& ScrollRect::viewRect() { return viewport_ ? *viewport_.get() : rectOf(object()); }

ScrollRect::Bounds ScrollRect::viewBounds() {
    Rect r = viewRect().rect();
    return {r.y, r.y + r.height};
}

ScrollRect::Bounds ScrollRect::contentBounds() {
    RectTransform* c = content_.get();
    if (!c) return {0, 0};
    // The content is a direct, unscaled child of the viewport.
    c->applyLayout();
    Rect r = c->rect();
    float y = c->transform().localPosition().y;
    return {y + r.y, y + r.y + r.height};
}

float ScrollRect::verticalNormalizedPosition() {
    Bounds v = viewBounds(), c = contentBounds();
    float hidden = (c.max - c.min) - (v.max - v.min);
    if (hidden <= 0) return v.min > c.min ? 1.0f : 0.0f;
    // With a view of 100 and content of 300, 200 is hidden; content reaching 50 below the view
    // gives 50 / 200 = 0.25.
    return (v.min - c.min) / hidden;
}

void ScrollRect::setVerticalNormalizedPosition(float value) {
    Bounds v = viewBounds(), c = contentBounds();
    float hidden = (c.max - c.min) - (v.max - v.min);
    // The inverse of the getter: with 200 hidden, a value of 1 puts the content's bottom 200 below
    // the view's, so their tops meet.
    float newMin = v.min - value * std::max(hidden, 0.0f);
    float delta = newMin - c.min;
    if (std::fabs(delta) > 1e-4f) setContentY(content_->anchoredPosition().y + delta);
}

// Returns how far the content would be past an end at contentY, signed so that subtracting it
// brings the content back. Positive means too high, negative too low, and 0 within range.
float ScrollRect::overshoot(float contentY) {
    RectTransform* c = content_.get();
    if (!c) return 0;
    Bounds v = viewBounds(), b = contentBounds();
    float shift = contentY - c->anchoredPosition().y;
    float cmin = b.min + shift, cmax = b.max + shift;
    float height = cmax - cmin, view = v.max - v.min;
    // Content shorter than the view rests at the top.
    if (height <= view) return cmax - v.max;
    if (cmin > v.min) return cmin - v.min;
    if (cmax < v.max) return cmax - v.max;
    return 0;
}

void ScrollRect::setContentY(float y) {
    RectTransform* c = content_.get();
    if (!c) return;
    glm::vec2 p = c->anchoredPosition();
    // An unchanged position raises no event.
    if (p.y == y) return;
    c->setAnchoredPosition({p.x, y});
    c->applyLayout();
    onValueChanged_.invoke({0.0f, verticalNormalizedPosition()});
}

void ScrollRect::onBeginDrag(PointerEventData& e) {
    if (e.button != MouseButton::Left || !content_ || !isActiveAndEnabled()) return;
    glm::vec2 local;
    if (!Canvas::pointerToLocal(viewRect(), e, local)) return;
    pointerStart_ = local;
    contentStartY_ = content_->anchoredPosition().y;
    dragging_ = true;
    // Forgets the last sampled position, so the first frame of a drag is not measured against an
    // old one.
    havePrev_ = false;
}

void ScrollRect::onDrag(PointerEventData& e) {
    if (!dragging_ || e.button != MouseButton::Left || !content_) return;
    glm::vec2 local;
    if (!Canvas::pointerToLocal(viewRect(), e, local)) return;
    // Measured from where the drag began, not from the last event, so the resistance below does
    // not build up.
    float y = contentStartY_ + (local.y - pointerStart_.y);
    float over = overshoot(y);
    if (movementType == MovementType::Elastic && over != 0) {
        // Pulling past an end moves the content less and less.
        float view = viewBounds().max - viewBounds().min;
        // Approaches the view's height but never reaches it: 100 past the end of a 200 view shows
        // as about 43.
        float rubber = (1 - 1 / (std::fabs(over) * 0.55f / std::max(view, 1.0f) + 1)) * view * (over > 0 ? 1 : -1);
        y = y - over + rubber;
    } else if (movementType == MovementType::Clamped) {
        y -= over;
    }
    setContentY(y);
}

void ScrollRect::onEndDrag(PointerEventData& e) {
    if (e.button != MouseButton::Left) return;
    // The velocity is left as it is, so the content can glide on.
    dragging_ = false;
}

// An explicit sensitivity wins, then one grid row with its spacing, then a fifth of the view but
// at least 1.
float ScrollRect::wheelStep() {
    if (scrollSensitivity > 0) return scrollSensitivity;
    if (RectTransform* c = content_.get())
        if (auto* grid = c->object().getComponent<GridLayoutGroup>(); grid && grid->cellSize.y > 0)
            return grid->cellSize.y + grid->spacing.y;
    Bounds v = viewBounds();
    return std::max((v.max - v.min) * 0.2f, 1.0f);
}

void ScrollRect::onScroll(PointerEventData& e) {
    if (!content_ || !isActiveAndEnabled() || !takesWheel) return;
    // A positive wheel delta lowers the content and so reveals what lies above.
    float y = content_->anchoredPosition().y - e.scrollDelta.y * wheelStep();
    if (movementType != MovementType::Unrestricted) y -= overshoot(y);
    // Stops any glide or spring motion from carrying on after the wheel step.
    velocity_ = {0, 0};
    setContentY(y);
}

void ScrollRect::onLateUpdate() {
    RectTransform* c = content_.get();
    if (!c) return;
    float dt = float(engine().time().unscaledDeltaTime());
    // The drag velocity below divides by dt, so a frame without elapsed time is skipped.
    if (dt <= 0) return;
    float y = c->anchoredPosition().y;
    if (!dragging_) {
        float over = overshoot(y);
        if (movementType == MovementType::Elastic && over != 0) {
            // Critically damped spring back to the end.
            float target = y - over;
            float omega = 2.0f / std::max(elasticity, 1e-3f);
            float x = omega * dt;
            // Approximates exp(-x) and stays below 1 for positive x, so a long frame still settles
            // instead of blowing up.
            float expo = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
            float change = y - target;
            float& sv = velocity_.y;
            float temp = (sv + omega * change) * dt;
            sv = (sv - omega * temp) * expo;
            float ny = target + (change + temp) * expo;
            // The spring only nears its target, so the last hundredth is snapped; the position
            // then stops changing and so do the events.
            if (std::fabs(ny - target) < 0.01f) {
                ny = target;
                sv = 0;
            }
            setContentY(ny);
            return;
        }
        if (inertia && velocity_.y != 0) {
            // The rate is the share of speed kept per second, whatever the frame rate: 0.25 over
            // half a second keeps half.
            velocity_.y *= std::pow(decelerationRate, dt);
            if (std::fabs(velocity_.y) < 1.0f) velocity_.y = 0;
            float ny = y + velocity_.y * dt;
            if (movementType == MovementType::Clamped) {
                float o = overshoot(ny);
                if (o != 0) {
                    // Lands exactly on the end and drops the remaining speed, so the glide does
                    // not keep pushing against it.
                    ny -= o;
                    velocity_.y = 0;
                }
            }
            setContentY(ny);
        } else if (!inertia) {
            velocity_ = {0, 0};
        }
        return;
    }
    if (inertia && havePrev_) {
        float v = (y - prevY_) / dt;
        // Blends towards the measured speed to even out jitter: at dt 0.02 it moves a fifth of the
        // way, so 0 towards 500 gives 100. From 0.1 seconds up it takes the measured speed whole.
        velocity_.y = velocity_.y + (v - velocity_.y) * std::min(dt * 10.0f, 1.0f);
    }
    prevY_ = y;
    havePrev_ = true;
}

}  // namespace engine::ui
