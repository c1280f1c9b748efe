/*
 * Computes a rectangle from its parent's size, the anchors, the pivot and a size delta, and keeps
 * the anchored position in step with the transform's local position. applyLayout writes the local
 * position and remembers it; readBackPosition later compares against that to pick up direct moves.
 * Sizes are computed on demand up the parent chain, ending at a root with a fixed size or at an
 * object without a parent.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/SceneObject.h"

namespace engine::ui {

RectTransform& rectOf(SceneObject& object) {
    if (auto* r = object.getComponent<RectTransform>()) return *r;
    return *object.addComponent<RectTransform>();
}

Rect RectTransform::parentRect() const {
    SceneObject* p = object().parent();
    if (!p) return {};
    RectTransform* pr = parentRect_.get();
    // The cached lookup holds only for the same parent, so reparenting triggers a new one. A
    // parent without a rectangle is searched again each call and counts as empty.
    if (!pr || parentSeen_ != p || &pr->object() != p) {
        pr = p->getComponent<RectTransform>();
        parentRect_ = pr;
        parentSeen_ = p;
    }
    return pr ? pr->rect() : Rect{};
}

Rect RectTransform::rect() const {
    glm::vec2 size;
    if (isRoot_) {
        size = rootSize_;
    } else {
        Rect pr = parentRect();
        // Anchors 0 to 1 in a parent 200 wide with a delta of -20 give a width of 180.
        size = (anchorMax_ - anchorMin_) * glm::vec2(pr.width, pr.height) + sizeDelta_;
    }
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

glm::vec2 RectTransform::anchorReference(const Rect& pr) const {
    glm::vec2 amin{pr.x + pr.width * anchorMin_.x, pr.y + pr.height * anchorMin_.y};
    glm::vec2 amax{pr.x + pr.width * anchorMax_.x, pr.y + pr.height * anchorMax_.y};
    // With separate anchors the pivot picks the point between them: -50 and 50 with a pivot of 0.5
    // give 0.
    return amin + (amax - amin) * pivot_;
}

void RectTransform::readBackPosition() {
    if (isRoot_) return;
    glm::vec3 lp = transform().localPosition();
    if (!written_) {
        // Not laid out yet: a local position set since the anchored one holds.
        if (glm::vec2(lp) != unplacedPosition_) {
            anchoredPosition_ = glm::vec2(lp) - anchorReference(parentRect());
            unplacedPosition_ = glm::vec2(lp);
        }
        return;
    }
    if (glm::vec2(lp) != lastWritten_) {
        // Adds only the movement since the last write: 10 written and 15 found adds 5. Updating
        // lastWritten_ keeps it from being added twice.
        anchoredPosition_ += glm::vec2(lp) - lastWritten_;
        lastWritten_ = glm::vec2(lp);
    }
}

glm::vec2 RectTransform::anchoredPosition() {
    readBackPosition();
    return anchoredPosition_;
}

void RectTransform::setAnchoredPosition(glm::vec2 v) {
    // Absorbs a pending direct move first; otherwise the next read would add it on top of v.
    readBackPosition();
    anchoredPosition_ = v;
    if (!written_) unplacedPosition_ = glm::vec2(transform().localPosition());
}

void RectTransform::setSizeWithCurrentAnchors(Axis axis, float size) {
    Rect pr = parentRect();
    int i = axis == Axis::Horizontal ? 0 : 1;
    float parentSize = i == 0 ? pr.width : pr.height;
    // For a size of 300 in a parent of 400 with anchors 0 to 0.5, the anchors span 200 and the
    // delta is 100.
    sizeDelta_[i] = size - (anchorMax_[i] - anchorMin_[i]) * parentSize;
}

void RectTransform::place(glm::vec2 anchor, glm::vec2 pivot, glm::vec2 position, glm::vec2 size) {
    anchorMin_ = anchorMax_ = anchor;
    pivot_ = pivot;
    setAnchoredPosition(position);
    sizeDelta_ = size;
}

void RectTransform::stretch(glm::vec4 insets) {
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    pivot_ = {0.5f, 0.5f};
    sizeDelta_ = {-(insets.x + insets.z), -(insets.y + insets.w)};
    // Uneven margins shift the centre: left 10 and right 30 shrink the width by 40 and move it by
    // -10.
    setAnchoredPosition({(insets.x - insets.z) * 0.5f, (insets.y - insets.w) * 0.5f});
}

void RectTransform::applyLayout() {
    if (isRoot_) return;
    readBackPosition();
    glm::vec2 p = anchorReference(parentRect()) + anchoredPosition_;
    glm::vec3 lp = transform().localPosition();
    // Depth is kept, as layout decides only x and y.
    transform().setLocalPosition({p.x, p.y, lp.z});
    lastWritten_ = p;
    written_ = true;
}

void RectTransform::worldCorners(glm::vec3 (&out)[4]) const {
    Rect r = rect();
    glm::mat4 m = transform().localToWorld();
    out[0] = glm::vec3(m * glm::vec4(r.x, r.y, 0, 1));
    out[1] = glm::vec3(m * glm::vec4(r.x, r.y + r.height, 0, 1));
    out[2] = glm::vec3(m * glm::vec4(r.x + r.width, r.y + r.height, 0, 1));
    out[3] = glm::vec3(m * glm::vec4(r.x + r.width, r.y, 0, 1));
}

}  // namespace engine::ui
