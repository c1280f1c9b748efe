#include "engine/render/Drawable.h"

#include "engine/render/Camera.h"

namespace engine::render {

bool Drawable::drawsFor(const Camera& camera) const { return camera.seesLayer(object().layer()); }

}  // namespace engine::render
