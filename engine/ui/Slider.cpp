/*
 * Keeps a value inside a range and shows it by moving the anchors of the fill and the handle. Each
 * change of the value goes through set, which limits it, updates the visuals and then notifies;
 * presses and drags first turn the pointer's place on the track into a value.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/EventData.h"

namespace engine::ui {

float Slider::normalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f; }

void Slider::setRange(float min, float max) {
    min_ = min;
    // A maximum below the minimum collapses the range: (5, 2) becomes 5..5, which std::clamp still
    // accepts and normalizedValue reports as 0.
    max_ = std::max(min, max);
    set(value_, true);
}

void Slider::set(float v, bool notify) {
    // NaN would pass through the clamp and compare unequal to every value, so it is dropped first.
    if (std::isnan(v)) return;
    v = std::clamp(v, min_, max_);
    if (whole_) v = std::round(v);
    bool changed = v != value_;
    value_ = v;
    updateVisuals();
    // Raised last, so listeners already see the new value and visuals.
    if (changed && notify) onValueChanged_.invoke(value_);
}

void Slider::updateVisuals() {
    float n = normalizedValue();
    if (RectTransform* f = fill_.get()) {
        f->setAnchorMin({0.0f, f->anchorMin().y});
        f->setAnchorMax({n, f->anchorMax().y});
    }
    if (RectTransform* h = handle_.get()) {
        h->setAnchorMin({n, h->anchorMin().y});
        h->setAnchorMax({n, h->anchorMax().y});
    }
}

void Slider::updateFromPointer(PointerEventData& e) {
    // The track is the fill's parent ("Fill Area"), else the slider itself.
    RectTransform* track = nullptr;
    if (RectTransform* f = fill_.get())
        if (SceneObject* p = f->object().parent()) track = p->getComponent<RectTransform>();
    if (!track) track = &rectOf(object());
    glm::vec2 local;
    if (!Canvas::pointerToLocal(*track, e, local)) return;
    Rect r = track->rect();
    if (r.width <= 0) return;
    // With r.x = -50, a width of 200 and local.x = 0, n is 0.25; a range of 0..10 then gives 2.5.
    float n = std::clamp((local.x - r.x) / r.width, 0.0f, 1.0f);
    set(min_ + n * (max_ - min_), true);
}

void Slider::onSelectablePointerDown(PointerEventData& e) { updateFromPointer(e); }

void Slider::onDrag(PointerEventData& e) {
    if (e.button != MouseButton::Left || !isInteractableInHierarchy()) return;
    updateFromPointer(e);
}

}  // namespace engine::ui

namespace engine::ui {
void Slider::onInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }
}  // namespace engine::ui
