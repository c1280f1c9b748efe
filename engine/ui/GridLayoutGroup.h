#pragma once
// Places the active children in a grid of fixed-size cells, a fixed number
// of columns, left to right and top to bottom from the upper-left corner.
// With fitHeight the object's own height follows its rows (a scroll view's
// content grows as tiles arrive).
#include <glm/glm.hpp>

#include "engine/ui/LayoutGroup.h"

namespace engine::ui {

class GridLayoutGroup : public LayoutGroup {
public:
    glm::vec2 cellSize{100.0f, 100.0f};
    glm::vec2 spacing{0.0f};
    glm::vec4 padding{0.0f};  // left, right, top, bottom
    int constraintCount = 3;  // columns
    bool fitHeight = false;
    // Centre the columns in the width instead of starting at the left.
    bool centerColumns = false;

    int activeChildCount() const;
    float preferredHeight() const;
    void layoutSelf(RectTransform& self) override;
    void layoutChildren(RectTransform& self) override;
};

}  // namespace engine::ui
