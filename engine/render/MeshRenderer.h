#pragma once
// Draws a mesh with its material (main texture, offset, scale and colour).
#include "engine/render/Drawable.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine::render {

class MeshRenderer : public Drawable {
public:
    MeshPtr mesh() const { return mesh_; }
    void setMesh(MeshPtr m) { mesh_ = std::move(m); }
    // The renderer's own material instance.
    MaterialPtr material() const { return material_; }
    void setMaterial(MaterialPtr m) { material_ = std::move(m); }

    void collect(const CameraView& view, DrawList& out) override;

private:
    MeshPtr mesh_;
    MaterialPtr material_ = std::make_shared<Material>();
};

}  // namespace engine::render
