#pragma once
// One running engine: its objects and scenes, time, input, routines,
// resources, main-thread queue and workers. Tests make one per test; the
// program makes one for its run. Engine::current() is the engine alive on
// this process (there is at most one at a time).
//
// A frame (runFrame), in order:
//   time and input edges -> main-thread queue -> scene loads and swaps ->
//   onStart -> onFixedUpdate (0..n steps) -> onUpdate -> routines ->
//   onLateUpdate -> render -> destroy flush
// The flush runs last, so everything earlier in the frame still finds an
// object destroyed during it.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Event.h"
#include "engine/core/Input.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Resources.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/WorkerPool.h"

namespace engine {

class Engine {
public:
    // The clock must outlive the engine.
    explicit Engine(Clock& clock, unsigned workerThreads = 2);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* current();

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    const Clock& clock() const { return clock_; }
    Clock& clock() { return clock_; }
    Input& input() { return input_; }
    Resources& resources() { return resources_; }
    SceneManager& scenes() { return sceneManager_; }
    RoutineScheduler& routines() { return routines_; }
    MainThreadQueue& mainThread() { return mainThread_; }
    WorkerPool& workers() { return *workers_; }

    Scene& activeScene() { return *activeScene_; }
    Scene& persistentScene() { return persistentScene_; }

    // A new root of the active scene, or a child of parent.
    SceneObject* createObject(std::string name, SceneObject* parent = nullptr);
    // Deferred: hooks run and memory is freed in the end-of-frame flush.
    void destroy(SceneObject* object);
    void destroy(Component* component);
    // Now: hooks run and references read as none at once; memory is still
    // freed in the flush, so raw pointers held by running code stay valid.
    void destroyImmediate(SceneObject* object);
    void destroyImmediate(Component* component);
    // The object's root survives later scene changes.
    void markPersistent(SceneObject* object);

    // Live components in creation order (active and enabled unless asked).
    template <typename T>
    T* findObjectOfType(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
    // First object, in any loaded scene, with this name, or a "/" path from a root.
    SceneObject* findObject(std::string_view nameOrPath) const;
    std::vector<SceneObject*> allRoots() const;

    void runFrame(double unscaledDelta);

    // Raised after onLateUpdate each frame; the renderer draws here.
    Event<>& renderStage() { return renderStage_; }
    // Raised after a scene swap, with the new scene's name (engine level).
    Event<const std::string&>& sceneSwapped() { return sceneSwapped_; }

    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    size_t componentCount() const { return liveComponents_; }

    // Used by SceneObject, Component, Resources and SceneManager.
    void registerComponent(Component* c);
    void onObjectActivationChanged(SceneObject& object, bool nowActive);
    void swapScene(const std::string& name, int buildIndex, const std::function<void(Engine&)>& build);
    void beginConstruction() { ++constructionDepth_; }
    void endConstruction();
    bool constructing() const { return constructionDepth_ > 0; }

private:
    // Rounds of teardown after which objects that hooks keep making are no
    // longer started.
    static constexpr int kTeardownRounds = 8;

    void teardownScenes(std::initializer_list<Scene*> scenes);
    void createAndEnable(Component* c);
    void disableComponent(Component* c);
    void teardownComponent(Component* c);
    void teardownObject(SceneObject* o);
    std::unique_ptr<SceneObject> detach(SceneObject* o);
    void flush();

    Clock& clock_;
    Time time_;
    Input input_;
    MainThreadQueue mainThread_;
    std::unique_ptr<WorkerPool> workers_;
    Resources resources_;
    std::unique_ptr<Scene> activeScene_;
    Scene persistentScene_;
    // The component table, in creation order; the frame's passes read only
    // this until a component has something to run.
    struct ComponentSlot {
        Component* component = nullptr;  // null where removed
        uint8_t frameHooks = 0;          // Component::FrameHook bits its type overrides
        bool startPending = true;        // onStart has not run yet
    };
    template <uint8_t Hook, void (Component::*Run)()>
    void runFrameHook();
    void countSlot(const ComponentSlot& slot, int delta);
    std::vector<ComponentSlot> components_;
    // Of the table's live slots: how many override each frame hook (by bit
    // index) and how many still wait for onStart, so a pass nobody needs is
    // skipped instead of walking the whole table.
    size_t hookUsers_[3] = {0, 0, 0};
    size_t startsPending_ = 0;
    size_t liveComponents_ = 0;
    bool componentsNeedCompact_ = false;
    std::vector<Ref<SceneObject>> pendingObjectDestroys_;
    std::vector<Ref<Component>> pendingComponentDestroys_;
    std::vector<std::unique_ptr<SceneObject>> objectGraveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    std::vector<Ref<Component>> constructed_;
    int constructionDepth_ = 0;
    RoutineScheduler routines_;
    SceneManager sceneManager_;
    Event<> renderStage_;
    Event<const std::string&> sceneSwapped_;
    bool quitRequested_ = false;
    bool startRefused_ = false;  // set by teardownScenes past kTeardownRounds
};

// Defers onCreate/onEnable of everything built inside it to its end.
class ConstructionScope {
public:
    explicit ConstructionScope(Engine& e) : engine_(e) { engine_.beginConstruction(); }
    ~ConstructionScope() { engine_.endConstruction(); }

private:
    Engine& engine_;
};

template <typename T>
T* Engine::findObjectOfType(bool includeInactive) const {
    for (const ComponentSlot& slot : components_) {
        Component* c = slot.component;
        if (!c || c->destroyed_) continue;
        if (!includeInactive && !c->isActiveAndEnabled()) continue;
        if (auto* t = dynamic_cast<T*>(c)) return t;
    }
    return nullptr;
}

template <typename T>
std::vector<T*> Engine::findObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (const ComponentSlot& slot : components_) {
        Component* c = slot.component;
        if (!c || c->destroyed_) continue;
        if (!includeInactive && !c->isActiveAndEnabled()) continue;
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    }
    return out;
}

}  // namespace engine
