#pragma once
// Base of every component that must exist once. The first instance asked for
// (or found) is accepted; a later copy, such as one in a scene loaded again,
// destroys its whole scene object at creation and does nothing more.
//
// Derived classes put their creation step in OnSingletonCreate(), which runs
// only on the accepted instance, after the singleton rules: the rules cannot
// be skipped by forgetting to call a base.
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "app/TypeName.h"

namespace app {

template <typename T>
class BaseMonoSingleton : public engine::Component {
public:
    // The accepted instance; finds or creates it on first use. Null only when
    // no engine exists.
    static T* instance() {
        if (T* t = _instance.get()) return t;
        engine::Engine* e = engine::Engine::current();
        if (!e) return nullptr;
        T* found = nullptr;
        for (T* c : e->findObjectsOfType<T>(true)) {
            if (c->object().activeInHierarchy() && !c->object().destroyPending()) {
                found = c;
                break;
            }
        }
        if (!found) {
            engine::SceneObject* o = e->createObject(TypeName<T>());
            found = o->addComponent<T>();
            if (T* t = _instance.get()) return t;  // accepted during its own creation
            if (!found) return nullptr;
        }
        _instance = found;
        static_cast<BaseMonoSingleton<T>*>(found)->isInit = true;
        engine::SceneObject& obj = found->object();
        const std::string suffix = "(Singleton)";
        const std::string& n = obj.name();
        if (n.size() < suffix.size() || n.compare(n.size() - suffix.size(), suffix.size(), suffix) != 0)
            obj.setName(n + suffix);
        return found;
    }
    static bool hasInstance() { return static_cast<bool>(_instance); }

protected:
    bool isInit = false;

    virtual void OnSingletonCreate() {}
    virtual void OnSingletonDestroy() {}

    void onCreate() final {
        T* accepted = instance();
        if (accepted && !isInit) {
            engine().destroyImmediate(&object());
            return;
        }
        OnSingletonCreate();
    }

    void onDestroy() final {
        if (isInit) _instance.reset();
        if (isInit) OnSingletonDestroy();
    }

private:
    static inline engine::Ref<T> _instance;
};

}  // namespace app
