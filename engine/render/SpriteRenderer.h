#pragma once
// A textured rectangle in the world, in the object's XY plane, size in world
// units, centred on the object.
#include <optional>

#include "engine/render/Drawable.h"
#include "engine/render/Texture.h"

namespace engine::render {

class SpriteRenderer : public Drawable {
public:
    TexturePtr texture() const { return texture_; }
    void setTexture(TexturePtr t) { texture_ = std::move(t); }
    glm::vec2 size() const { return size_; }
    void setSize(const glm::vec2& s) { size_ = s; }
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
    TexturePtr texture_;
    glm::vec2 size_{1.0f};
    glm::vec4 color_{1.0f};
};

}  // namespace engine::render
