#pragma once
// Places an object's children during the layout pass. The pass calls
// layoutSelf before the object's own rectangle is applied (a group may size
// itself to its content) and layoutChildren after it.
#include "engine/core/Component.h"

namespace engine::ui {

class RectTransform;

class LayoutGroup : public Component {
public:
    virtual void layoutSelf(RectTransform&) {}
    virtual void layoutChildren(RectTransform& self) = 0;
};

}  // namespace engine::ui
