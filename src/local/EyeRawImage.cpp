#include "local/EyeRawImage.h"

#include "engine/render/RenderSystem.h"
#include "local/StereoHalves.h"

glm::vec4 EyeRawImage::currentUvRect() const {
    const glm::vec4 frame = uvRect();
    const glm::vec4 half = StereoHalves::EyeRect(layout, swapEyes, engine::render::RenderSystem::eyeBeingDrawn());
    return {frame.x + half.x * frame.z, frame.y + half.y * frame.w, half.z * frame.z, half.w * frame.w};
}

void EyeRawImage::populate(engine::ui::GraphicMesh& mesh, float) {
    engine::ui::Rect r = rectTransform().rect();
    const bool right = engine::render::RenderSystem::eyeBeingDrawn() == engine::render::Eye::Right;
    mesh.texture = right && rightEyeTexture ? rightEyeTexture.get() : texture().get();
    const glm::vec4 uv = currentUvRect();
    mesh.addQuad(r.min(), r.max(), {uv.x, uv.y}, {uv.x + uv.z, uv.y + uv.w}, drawColor());
}
