/*
 * Adds the mesh to the draw list, placed by its object's world matrix.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/SceneObject.h"

namespace engine::render {

void MeshRenderer::collect(const CameraView&, DrawList& out) {
    if (!mesh_ || !material_) return;
    DrawCommand state;
    TexturePtr tex = material_->mainTexture();
    // The command takes a bare pointer; the material's own reference keeps the texture alive.
    state.texture = tex.get();
    state.depthTest = true;
    state.uvOffset = material_->mainTextureOffset();
    state.uvScale = material_->mainTextureScale();
    out.addMesh(*mesh_, transform().localToWorld(), material_->color(), state);
}

}  // namespace engine::render
