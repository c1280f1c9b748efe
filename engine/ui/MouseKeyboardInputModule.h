#pragma once
// The default input module: the left mouse button drives one pointer
// (press, release, click, drag, drop), the wheel scrolls, the pointer's
// movement moves enter and exit; Return submits to the selected object.
#include "engine/ui/BaseInputModule.h"

namespace engine::ui {

class MouseKeyboardInputModule : public BaseInputModule {
public:
    void process() override;
    bool isPointerOverGameObject() const override { return pointer_.pointerEnter.get() != nullptr; }
    const PointerEventData& pointer() const { return pointer_; }

private:
    PointerEventData pointer_;
    glm::vec2 lastPosition_{0.0f};
    bool hasLast_ = false;
};

}  // namespace engine::ui
