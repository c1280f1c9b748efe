/*
 * Supplies the default behaviour of a UI graphic: a quad over its rectangle, hit anywhere inside
 * it. It also holds the mesh builders, which append, so several shapes can share one GraphicMesh.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

glm::vec4 Graphic::drawColor() const { return material_ ? color_ * tint_ * material_->color() : color_ * tint_; }

void GraphicMesh::addQuad(glm::vec2 mn, glm::vec2 mx, glm::vec2 uvMin, glm::vec2 uvMax, const glm::vec4& c) {
    const glm::u8vec4 color = render::packColor(c);
    // Indices count from the vertices already present: a second quad starts at 4.
    uint32_t b = uint32_t(vertices.size());
    // Corners run from lower left, counter-clockwise. Positions grow upwards while v grows
    // downwards, so the lower corners take uvMax.y.
    vertices.push_back({{mn.x, mn.y, 0}, {uvMin.x, uvMax.y}, color});
    vertices.push_back({{mx.x, mn.y, 0}, {uvMax.x, uvMax.y}, color});
    vertices.push_back({{mx.x, mx.y, 0}, {uvMax.x, uvMin.y}, color});
    vertices.push_back({{mn.x, mx.y, 0}, {uvMin.x, uvMin.y}, color});
    indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
}

// Needs one uv for each point, in the same order. Triangles share the first point: five points
// give (0,1,2), (0,2,3) and (0,3,4).
void GraphicMesh::addFan(const std::vector<glm::vec2>& points, const std::vector<glm::vec2>& uvs, const glm::vec4& c) {
    if (points.size() < 3) return;
    const glm::u8vec4 color = render::packColor(c);
    uint32_t b = uint32_t(vertices.size());
    for (size_t i = 0; i < points.size(); ++i) vertices.push_back({{points[i], 0}, uvs[i], color});
    for (uint32_t i = 1; i + 1 < points.size(); ++i) indices.insert(indices.end(), {b, b + i, b + i + 1});
}

RectTransform& Graphic::rectTransform() {
    // The reference reads as null once its target is destroyed, which leads to a fresh lookup.
    if (RectTransform* r = rect_.get()) return *r;
    rect_ = &rectOf(object());
    return *rect_.get();
}

Canvas* Graphic::canvas() const { return object().getComponentInParent<Canvas>(); }

void Graphic::populate(GraphicMesh& mesh, float) {
    Rect r = rectTransform().rect();
    mesh.addQuad(r.min(), r.max(), {0, 0}, {1, 1}, drawColor());
}

bool Graphic::hitTest(glm::vec2 local) { return rectTransform().rect().contains(local); }

}  // namespace engine::ui
