#pragma once
// A polyline of world points drawn as a ribbon of the given width that faces
// the camera.
#include <optional>
#include <vector>

#include "engine/render/Drawable.h"

namespace engine::render {

class LineRenderer : public Drawable {
public:
    size_t positionCount() const { return points_.size(); }
    void setPositionCount(size_t n) { points_.resize(n, glm::vec3(0.0f)); }
    glm::vec3 position(size_t i) const { return i < points_.size() ? points_[i] : glm::vec3(0.0f); }
    void setPosition(size_t i, const glm::vec3& p) {
        if (i < points_.size()) points_[i] = p;
    }
    void setPositions(std::vector<glm::vec3> p) { points_ = std::move(p); }
    float width() const { return width_; }
    void setWidth(float w) { width_ = w; }
    glm::vec4 color() const { return color_; }
    void setColor(const glm::vec4& c) { color_ = c; }

    // Drawn with the canvases at this sorting order (kPointerSortingOrder:
    // above every panel) instead of as geometry before them.
    void setSortingOrder(std::optional<int> order) { sortingOrder_ = order; }
    DrawQueue drawQueue() const override { return sortingOrder_ ? DrawQueue::Transparent : DrawQueue::Geometry; }
    int sortingOrder() const override { return sortingOrder_.value_or(0); }

    void collect(const CameraView& view, DrawList& out) override;

private:
    std::optional<int> sortingOrder_;
    std::vector<glm::vec3> points_;
    float width_ = 0.05f;
    glm::vec4 color_{1.0f};
};

}  // namespace engine::render
