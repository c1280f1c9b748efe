#include "local/EyeMeshRenderer.h"

#include "local/StereoHalves.h"

void EyeMeshRenderer::collect(const engine::render::CameraView& view, engine::render::DrawList& out) {
    const bool right = view.camera && rightEyeCamera && view.camera == rightEyeCamera.get();
    const glm::vec4 r = StereoHalves::EyeRect(layout, swapEyes,
                                              right ? engine::render::Eye::Right : engine::render::Eye::Left);
    if (engine::render::Material* m = material().get()) {
        m->setMainTextureOffset({r.x, r.y});
        m->setMainTextureScale({r.z, r.w});
    }
    MeshRenderer::collect(view, out);
}
