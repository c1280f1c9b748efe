/*
 * Enrols drawables in a live list for exactly their lifetime, and by default matches their
 * object's layer against the camera's mask.
 */
#include "engine/render/Drawable.h"

#include "engine/render/Camera.h"
#include "engine/render/LiveList.h"

namespace engine::render {

Drawable::Drawable() { LiveList<Drawable>::add(this); }
Drawable::~Drawable() { LiveList<Drawable>::remove(this); }

bool Drawable::drawsFor(const Camera& camera) const { return camera.seesLayer(object().layer()); }

}  // namespace engine::render
