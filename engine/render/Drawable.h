#pragma once
// A component the render pass draws. Geometry (meshes, lines, sprites,
// particles) draws first with depth testing for every camera that sees its
// layer; transparent layers (canvases) follow in sorting order; overlay
// layers draw last over the whole window in pixel units.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/render/DrawList.h"

namespace engine::render {

class Camera;

enum class DrawQueue { Geometry, Transparent, Overlay };

// The sorting order of what points at panels (a pointer's ray, its end point,
// a gaze point): drawn with the canvases, after every one of them, so that no
// panel hides where the wearer points.
inline constexpr int kPointerSortingOrder = 32000;

struct CameraView {
    const Camera* camera = nullptr;  // null for the overlay pass
    glm::mat4 viewProjection{1.0f};
    glm::ivec2 pixels{0};  // size of the target
    // Canvases may move small images onto the glyph atlas, so that the
    // renderer can merge them with the text around them.
    bool shareAtlas = true;
};

class Drawable : public Component {
public:
    Drawable();
    ~Drawable() override;
    virtual DrawQueue drawQueue() const { return DrawQueue::Geometry; }
    virtual int sortingOrder() const { return 0; }
    virtual bool drawsFor(const Camera& camera) const;
    virtual void collect(const CameraView& view, DrawList& out) = 0;
};

}  // namespace engine::render
