/*
 * Sizes and positions the active children as equal cells. layoutSelf derives the height from the
 * child count, and layoutChildren walks the same children, so inactive ones leave no gap.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

int GridLayoutGroup::activeChildCount() const {
    int n = 0;
    for (size_t i = 0; i < object().childCount(); ++i) n += object().child(i)->activeSelf();
    return n;
}

float GridLayoutGroup::preferredHeight() const {
    // At least one column, as the count is a divisor.
    int cols = std::max(constraintCount, 1);
    // Rounds up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows.
    int rows = (activeChildCount() + cols - 1) / cols;
    return padding.z + padding.w + rows * cellSize.y + std::max(rows - 1, 0) * spacing.y;
}

void GridLayoutGroup::layoutSelf(RectTransform& self) {
    if (fitHeight) self.setSizeWithCurrentAnchors(Axis::Vertical, preferredHeight());
}

void GridLayoutGroup::layoutChildren(RectTransform& self) {
    Rect r = self.rect();
    int cols = std::max(constraintCount, 1);
    float rowWidth = cols * cellSize.x + (cols - 1) * spacing.x;
    float startX = padding.x;
    // Never starts left of the left padding, even when the row is wider than the rectangle.
    if (centerColumns) startX = std::max(padding.x, (r.width - rowWidth) * 0.5f);
    int index = 0;
    for (size_t i = 0; i < object().childCount(); ++i) {
        SceneObject* child = object().child(i);
        if (!child->activeSelf()) continue;
        RectTransform& c = rectOf(*child);
        int col = index % cols, row = index / cols;
        ++index;
        c.setAnchors({0, 1}, {0, 1});
        c.setSizeDelta(cellSize);
        glm::vec2 p = c.pivot();
        float x = startX + col * (cellSize.x + spacing.x) + p.x * cellSize.x;
        // Measured down from the top edge, hence negative: top padding 5, cell height 100, spacing
        // 10, row 1 and pivot 0.5 give -(5 + 110 + 50) = -165.
        float y = -(padding.z + row * (cellSize.y + spacing.y) + (1 - p.y) * cellSize.y);
        c.setAnchoredPosition({x, y});
    }
}

}  // namespace engine::ui
