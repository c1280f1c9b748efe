/*
 * Lists a scene's root objects as raw pointers; the scene keeps ownership.
 */
#include "engine/core/Scene.h"

#include "engine/core/SceneObject.h"

namespace engine {

// Defined where SceneObject is complete, which unique_ptr needs to delete the roots.
Scene::~Scene() = default;

std::vector<SceneObject*> Scene::rootObjects() const {
    std::vector<SceneObject*> out;
    out.reserve(roots_.size());
    for (auto& r : roots_) out.push_back(r.get());
    return out;
}

}  // namespace engine
