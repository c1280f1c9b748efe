#pragma once
// Shows a texture (a cover, a video frame, a render target) over its
// rectangle, through a uv rectangle (x, y from the top-left, width, height).
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

class RawImage : public Graphic {
public:
    render::TexturePtr texture() const { return texture_; }
    void setTexture(render::TexturePtr t) { texture_ = std::move(t); }
    glm::vec4 uvRect() const { return uvRect_; }
    void setUvRect(glm::vec4 r) { uvRect_ = r; }

    void populate(GraphicMesh& mesh, float) override {
        Rect r = rectTransform().rect();
        mesh.texture = texture_.get();
        mesh.addQuad(r.min(), r.max(), {uvRect_.x, uvRect_.y}, {uvRect_.x + uvRect_.z, uvRect_.y + uvRect_.w},
                     drawColor());
    }

private:
    render::TexturePtr texture_;
    glm::vec4 uvRect_{0, 0, 1, 1};
};

}  // namespace engine::ui
