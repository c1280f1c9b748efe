/*
 * Turns the sprite's size, colour, texture and transform into one world-space quad appended to the
 * caller's draw list.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/SceneObject.h"

namespace engine::render {

void SpriteRenderer::collect(const CameraView&, DrawList& out) {
    glm::mat4 m = transform().localToWorld();
    glm::vec2 h = size_ * 0.5f;
    glm::vec3 corners[4] = {glm::vec3(m * glm::vec4(-h.x, -h.y, 0, 1)), glm::vec3(m * glm::vec4(h.x, -h.y, 0, 1)),
                            glm::vec3(m * glm::vec4(h.x, h.y, 0, 1)), glm::vec3(m * glm::vec4(-h.x, h.y, 0, 1))};
    // Corners start at the local bottom left, where v is 1, so v 0 lies along the top edge.
    static const glm::vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    out.addQuad(corners, uvs, color_, texture_.get(), std::nullopt);
}

}  // namespace engine::render
