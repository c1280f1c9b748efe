#pragma once
// A horizontal value control, left to right, minValue..maxValue (0..1 by
// default). The fill rectangle (the "Fill" child of "Fill Area") and the
// handle follow the value; pressing or dragging sets it.
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Slider : public Selectable, public DragHandler, public InitializePotentialDragHandler {
public:
    float value() const { return value_; }
    void setValue(float v) { set(v, true); }
    void setValueWithoutNotify(float v) { set(v, false); }
    float normalizedValue() const;
    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    void setRange(float min, float max);
    bool wholeNumbers() const { return whole_; }
    void setWholeNumbers(bool w) { whole_ = w; }

    RectTransform* fillRect() const { return fill_.get(); }
    void setFillRect(RectTransform* r) {
        fill_ = r;
        updateVisuals();
    }
    RectTransform* handleRect() const { return handle_.get(); }
    void setHandleRect(RectTransform* r) {
        handle_ = r;
        updateVisuals();
    }
    Event<float>& onValueChanged() { return onValueChanged_; }

    void onSelectablePointerDown(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onInitializePotentialDrag(PointerEventData& e) override;

private:
    void set(float v, bool notify);
    void updateVisuals();
    void updateFromPointer(PointerEventData& e);

    float value_ = 0, min_ = 0, max_ = 1;
    bool whole_ = false;
    Ref<RectTransform> fill_, handle_;
    Event<float> onValueChanged_;
};

}  // namespace engine::ui
