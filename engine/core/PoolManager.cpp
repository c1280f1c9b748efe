/*
 * Serves requests from inactive pooled objects first and builds through the current engine's
 * resources only when none matches. Being inactive is the sole mark of a free object, so
 * deactivating a pooled object by other means also frees it.
 */
#include "engine/core/PoolManager.h"

#include <malloc.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

SceneObject* PoolManager::CreatObj(const std::string& path, const std::string& name) {
    for (auto& ref : pools) {
        SceneObject* o = ref.get();
        // Tests the object's own flag: one left active under an inactive parent still counts as
        // taken. The first match in creation order wins.
        if (o && !o->activeSelf() && o->name().find(name) != std::string::npos) {
            o->setActive(true);
            return o;
        }
    }
    Engine* e = Engine::current();
    SceneObject* made = nullptr;
    std::string failure = "no engine";
    if (e) {
        if (!e->resources().hasTemplate(path + name)) failure = "no template";
        else if (!(made = e->resources().instantiate(path + name))) failure = "template built nothing";
    }
    if (!made) {
        Log::error("PoolManager LogError=>" + failure + "," + path + "," + name);
        return nullptr;
    }
    pools.emplace_back(made);
    return made;
}

void PoolManager::Recycle(SceneObject* object) {
    if (object) object->setActive(false);
}

void PoolManager::RecycleAll() {
    for (auto& ref : pools)
        if (SceneObject* o = ref.get()) o->setActive(false);
    if (pools.size() > size_t(poolMaxCount)) {
        Engine* e = Engine::current();
        // With a limit of 100 and 103 entries, indices 100 to 102 go, the newest ones.
        for (size_t i = size_t(poolMaxCount); i < pools.size(); ++i)
            if (SceneObject* o = pools[i].get(); o && e) e->destroyImmediate(o);
        pools.resize(size_t(poolMaxCount));
    }
    // Asks the allocator to hand freed heap memory back to the system.
    malloc_trim(0);
}

}  // namespace engine
