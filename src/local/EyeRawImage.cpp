/*
 * Draws one quad over the rect, with the texture and uv part chosen for the eye being drawn at
 * that moment, so populate has to run again for the other eye.
 */
#include "local/EyeRawImage.h"

#include "engine/render/RenderSystem.h"
#include "local/StereoHalves.h"

glm::vec4 EyeRawImage::currentUvRect() const {
    const glm::vec4 frame = uvRect();
    const engine::render::Texture* t = texture().get();
    const glm::ivec2 size = t ? glm::ivec2{t->width(), t->height()} : glm::ivec2{0, 0};
    const glm::vec4 half = StereoHalves::EyeRect(layout, swapEyes, engine::render::RenderSystem::eyeBeingDrawn(), size);
    // A frame of {0.2, 0, 0.6, 1} with a half of {0.5, 0, 0.5, 1} gives {0.5, 0, 0.3, 1}.
    return {frame.x + half.x * frame.z, frame.y + half.y * frame.w, half.z * frame.z, half.w * frame.w};
}

void EyeRawImage::populate(engine::ui::GraphicMesh& mesh, float) {
    engine::ui::Rect r = rectTransform().rect();
    const bool right = engine::render::RenderSystem::eyeBeingDrawn() == engine::render::Eye::Right;
    mesh.texture = right && rightEyeTexture ? rightEyeTexture.get() : texture().get();
    const glm::vec4 uv = currentUvRect();
    mesh.addQuad(r.min(), r.max(), {uv.x, uv.y}, {uv.x + uv.z, uv.y + uv.w}, drawColor());
}
