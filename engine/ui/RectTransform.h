#pragma once
// The rectangle of a UI object inside its parent's rectangle: anchors (0..1
// of the parent), a pivot (0..1 of itself), the pivot's offset from the
// anchors and the size beyond the anchors' span. The layout pass writes the
// pivot's place into the object's local position; a local position set
// directly is read back as a new anchored position, before the first layout
// as well (the latest of the two holds).
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine::ui {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // x, y: bottom-left
    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + width, y + height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

enum class Axis { Horizontal, Vertical };

class RectTransform : public Component {
public:
    glm::vec2 anchorMin() const { return anchorMin_; }
    void setAnchorMin(glm::vec2 v) { anchorMin_ = v; }
    glm::vec2 anchorMax() const { return anchorMax_; }
    void setAnchorMax(glm::vec2 v) { anchorMax_ = v; }
    void setAnchors(glm::vec2 min, glm::vec2 max) { anchorMin_ = min, anchorMax_ = max; }
    glm::vec2 pivot() const { return pivot_; }
    void setPivot(glm::vec2 v) { pivot_ = v; }
    glm::vec2 anchoredPosition();
    void setAnchoredPosition(glm::vec2 v);
    glm::vec2 sizeDelta() const { return sizeDelta_; }
    void setSizeDelta(glm::vec2 v) { sizeDelta_ = v; }
    // Sets the size along one axis, keeping the anchors.
    void setSizeWithCurrentAnchors(Axis axis, float size);

    // Shorthand for a fixed-size rectangle at one anchor point.
    void place(glm::vec2 anchor, glm::vec2 pivot, glm::vec2 position, glm::vec2 size);
    // Fills the parent, inset by the given margins (left, bottom, right, top).
    void stretch(glm::vec4 insets = glm::vec4(0.0f));

    // The rectangle in the object's own space (the pivot at the origin).
    Rect rect() const;
    // The parent's rectangle in the parent's space.
    Rect parentRect() const;
    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    void worldCorners(glm::vec3 (&out)[4]) const;

    // Writes the pivot's place into the local position (layout pass).
    void applyLayout();
    // A root rectangle (a canvas) takes its size from outside.
    void setRootSize(glm::vec2 size) {
        rootSize_ = size;
        isRoot_ = true;
    }

private:
    void readBackPosition();
    glm::vec2 anchorReference(const Rect& parent) const;

    glm::vec2 anchorMin_{0.5f}, anchorMax_{0.5f}, pivot_{0.5f};
    glm::vec2 anchoredPosition_{0.0f}, sizeDelta_{100.0f};
    glm::vec2 lastWritten_{0.0f};
    // Until the first layout: the local position when the anchored one was
    // last set (a new object's is the origin).
    glm::vec2 unplacedPosition_{0.0f};
    bool written_ = false;
    bool isRoot_ = false;
    glm::vec2 rootSize_{0.0f};
    mutable Ref<RectTransform> parentRect_;
    mutable const SceneObject* parentSeen_ = nullptr;
};

// The rectangle transform of an object, added when missing.
RectTransform& rectOf(SceneObject& object);

}  // namespace engine::ui
