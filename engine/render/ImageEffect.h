#pragma once
// A step a camera runs on every image it renders, before the image reaches
// the camera's target. Effects on one camera run in component order.
#include "engine/core/Component.h"
#include "engine/render/Texture.h"

namespace engine::render {

class Renderer;

class ImageEffect : public Component {
public:
    // Must write destination completely.
    virtual void onRenderImage(Texture& source, Texture& destination, Renderer& renderer) = 0;
};

}  // namespace engine::render
