#pragma once
// A pool of scene objects made from resource templates. An object is free
// while it is inactive; taking one activates it, recycling deactivates it.
// Not a component: it lives as long as its owner (a danmu client, a grid
// page). Objects destroyed elsewhere read as none and are skipped.
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class SceneObject;

class PoolManager {
public:
    int poolMaxCount = 100;
    std::vector<engine::Ref<engine::SceneObject>> pools;  // creation order

    // A free pooled object whose name contains name, activated; else a new
    // instance of the template path + name (active, no parent). None, with an
    // error line, when the template cannot be made.
    engine::SceneObject* CreatObj(const std::string& path, const std::string& name);
    void Recycle(engine::SceneObject* object);
    // Deactivates everything, destroys at once all past poolMaxCount.
    void RecycleAll();
};

}  // namespace engine
