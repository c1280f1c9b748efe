/*
 * Turns every pair of neighbouring points into its own quad, rotated about the segment to face the
 * camera's position.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"

namespace engine::render {

void LineRenderer::collect(const CameraView& view, DrawList& out) {
    if (points_.size() < 2 || !view.camera) return;
    glm::vec3 eye = view.camera->transform().position();
    static const glm::vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (size_t i = 0; i + 1 < points_.size(); ++i) {
        glm::vec3 a = points_[i], b = points_[i + 1];
        glm::vec3 along = b - a;
        glm::vec3 toEye = eye - (a + b) * 0.5f;
        glm::vec3 side = glm::cross(along, toEye);
        // The cross product vanishes when both points coincide or the segment points straight at
        // the eye; normalizing it would give NaN corners.
        if (glm::length(side) < 1e-6f) continue;
        side = glm::normalize(side) * (width_ * 0.5f);
        glm::vec3 corners[4] = {a - side, b - side, b + side, a + side};
        out.addQuad(corners, uvs, color_, nullptr, std::nullopt);
    }
}

}  // namespace engine::render
