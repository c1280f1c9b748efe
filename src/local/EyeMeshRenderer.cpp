/*
 * Picks the eye from the camera about to draw, writes that eye's rectangle into the material's
 * texture offset and scale, and then lets MeshRenderer collect the mesh.
 */
#include "local/EyeMeshRenderer.h"

#include "local/StereoHalves.h"

void EyeMeshRenderer::collect(const engine::render::CameraView& view, engine::render::DrawList& out) {
    const bool right = view.camera && rightEyeCamera && view.camera == rightEyeCamera.get();
    engine::render::Material* m = material().get();
    const engine::render::TexturePtr t = m ? m->mainTexture() : nullptr;
    const glm::ivec2 size = t ? glm::ivec2{t->width(), t->height()} : glm::ivec2{0, 0};
    const glm::vec4 r = StereoHalves::EyeRect(layout, swapEyes,
                                              right ? engine::render::Eye::Right : engine::render::Eye::Left, size);
    if (m) {
        // Rewritten on each call, because the previous camera left its own eye's values in the
        // same material.
        m->setMainTextureOffset({r.x, r.y});
        m->setMainTextureScale({r.z, r.w});
    }
    MeshRenderer::collect(view, out);
}
