/*
 * Owns the scenes, runs the frame and drives components through their hooks. Each registered
 * component has a slot in one table, which the frame passes walk by index; teardown empties a
 * slot, and flush() closes the gaps. Destruction has three stages: the hooks run, the life tokens
 * are marked dead so that a Ref reads as none, and the memory waits in a graveyard until flush().
 * Hooks may therefore create or destroy objects in the middle of a pass without leaving the
 * engine's raw pointers dangling.
 */
#include "engine/core/Engine.h"

#include <algorithm>

#include "engine/core/Check.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
Engine* gCurrent = nullptr;

// Marks an object, its components and its whole subtree as gone. Refs read as none from here on,
// though the memory stays until the graveyard is cleared.
void markDead(SceneObject* o) {
    o->lifeToken()->alive = false;
    for (auto& c : o->components()) c->lifeToken()->alive = false;
    for (size_t i = 0; i < o->childCount(); ++i) markDead(o->child(i));
}
}  // namespace

Engine* Engine::current() { return gCurrent; }

Engine::Engine(Clock& clock, unsigned workerThreads)
    : clock_(clock),
      workers_(std::make_unique<WorkerPool>(workerThreads)),
      resources_(*this),
      activeScene_(std::make_unique<Scene>("", -1)),
      persistentScene_("DontDestroyOnLoad", -1),
      routines_(time_, clock_),
      sceneManager_(*this) {
    // A second engine does not take over current(): what the first one's
    // objects reach through it stays theirs.
    if (VYR_CHECK(gCurrent == nullptr,
                  "Engine: a second engine was made while one is alive; destroy the first engine before making "
                  "another (tests make one per test)"))
        gCurrent = this;
    time_.realtime_ = clock_.now();
}

Engine::~Engine() {
    // Join first: no task may outlive what it posts to. Tasks submitted by
    // the hooks below wait in a pool that never runs them.
    workers_.reset();
    workers_ = std::make_unique<WorkerPool>(WorkerPool::Idle{});
    routines_.stopAll();
    // Both scenes go in one call, because a hook in one may add roots to the other and each round
    // looks at both.
    teardownScenes({activeScene_.get(), &persistentScene_});
    routines_.stopAll();  // anything an onDestroy started
    // Freed while current() still gives this engine, so destructors can reach it.
    objectGraveyard_.clear();
    componentGraveyard_.clear();
    if (gCurrent == this) gCurrent = nullptr;
}

void Engine::teardownScenes(std::initializer_list<Scene*> scenes) {
    // onDestroy hooks may make new roots (a singleton read on its way out,
    // say): go round until a round finds none.
    for (int round = 0;; ++round) {
        std::vector<SceneObject*> fresh;
        for (Scene* scene : scenes)
            for (auto& r : scene->roots_)
                if (!r->tornDown_) fresh.push_back(r.get());
        if (fresh.empty()) break;
        // After kTeardownRounds rounds the chain is cut: with startRefused_ set, new components do
        // not get onCreate, and without onCreate they get no onDestroy that could make more
        // objects.
        if (round == kTeardownRounds) {
            VYR_CHECK(false, "Engine: onDestroy hooks keep making objects while a scene is torn down (\"" +
                                 fresh.front()->name() +
                                 "\" and others); they are no longer started. In onDestroy, test hasInstance() before "
                                 "reading a singleton, and make nothing new");
            startRefused_ = true;
        }
        for (SceneObject* o : fresh) teardownObject(o);
    }
    for (Scene* scene : scenes) {
        // Every root is marked dead only after all the hooks have run, so hooks could still follow
        // Refs to objects in the same scene.
        for (auto& r : scene->roots_) markDead(r.get());
        for (auto& r : scene->roots_) objectGraveyard_.push_back(std::move(r));
        scene->roots_.clear();
    }
    startRefused_ = false;
}

SceneObject* Engine::createObject(std::string name, SceneObject* parent) {
    auto obj = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject* raw = obj.get();
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(std::move(obj));
    } else {
        // Of the objects made here, only roots get scene_; a child is owned by its parent's list,
        // which is why detach() looks at parent_ first.
        raw->scene_ = activeScene_.get();
        activeScene_->roots_.push_back(std::move(obj));
    }
    return raw;
}

void Engine::registerComponent(Component* c) {
    // Being anywhere below an object under teardown is enough to refuse the component, so the
    // ancestors are walked too.
    for (const SceneObject* o = &c->object(); o; o = o->parent_) {
        if (!o->tearingDown_) continue;
        // Never in the table: the object's memory goes in the flush.
        VYR_CHECK(false, "Engine: a component was added to \"" + c->object().name() +
                             "\" while it is being destroyed; it is not started. Add it to a live object");
        // Marked destroyed so that teardown and activation pass over it.
        c->destroyed_ = true;
        if (!c->object().lifeToken()->alive) c->lifeToken()->alive = false;  // already gone: reads as none
        return;
    }
    c->slot_ = components_.size();
    components_.push_back({c, c->frameHooks_, true});
    countSlot(components_.back(), +1);
    ++liveComponents_;
    // Inside a construction scope onCreate is put off until the scope ends, so the hook sees the
    // objects built around it, not a half-made tree.
    if (constructing()) {
        constructed_.emplace_back(c);
        return;
    }
    if (c->object().activeInHierarchy()) createAndEnable(c);
}

// Brings a component to life as far as its state allows; calling it again does no harm, since
// created_ and live_ stop a hook from running twice. Both flags are set before their hook, so a
// hook that leads back here does not repeat itself.
void Engine::createAndEnable(Component* c) {
    Ref<Component> ref(c);
    if (!c->created_) {
        if (startRefused_) return;
        c->created_ = true;
        c->onCreate();
        if (!ref) return;  // destroyed itself (a duplicate singleton, say)
    }
    // onCreate may have asked for the component's own destruction or disabled it, so the state is
    // read again before onEnable.
    if (c->destroyPending_ || c->destroyed_) return;
    if (c->enabled_ && !c->live_ && c->object().activeInHierarchy()) {
        c->live_ = true;
        c->onEnable();
    }
}

void Engine::disableComponent(Component* c) {
    if (!c->live_) return;
    c->live_ = false;
    c->onDisable();
}

void Engine::endConstruction() {
    // Scopes nest; only the outermost one starts the components, in the order they were added.
    // Depth is zero by then, so components added by these hooks start at once instead of joining
    // the list.
    if (--constructionDepth_ > 0) return;
    auto built = std::move(constructed_);
    constructed_.clear();
    for (auto& ref : built) {
        Component* c = ref.get();
        if (c && !c->destroyed_ && c->object().activeInHierarchy()) createAndEnable(c);
    }
}

void Engine::onObjectActivationChanged(SceneObject& object, bool nowActive) {
    // Snapshot: hooks may add or remove components and children.
    std::vector<Ref<Component>> comps;
    for (auto& c : object.components_) comps.emplace_back(c.get());
    for (auto& ref : comps) {
        Component* c = ref.get();
        if (!c || c->destroyed_) continue;
        if (nowActive) {
            if (!c->created_ && constructing()) continue;  // created at scope end
            createAndEnable(c);
        } else {
            disableComponent(c);
            // onDisable may have destroyed the component, so the Ref is asked again.
            if (ref) c->stopAllRoutines();
        }
    }
    std::vector<Ref<SceneObject>> kids;
    for (auto& ch : object.children_) kids.emplace_back(ch.get());
    for (auto& ref : kids) {
        SceneObject* ch = ref.get();
        // A child switched off by itself was inactive before and stays so, which leaves its whole
        // subtree out.
        if (ch && ch->activeSelf_ && !ch->destroyPending_) onObjectActivationChanged(*ch, nowActive);
    }
}

void Engine::teardownComponent(Component* c) {
    if (c->destroyed_) return;
    disableComponent(c);
    c->stopAllRoutines();
    // Checked again because onDisable may already have torn the component down. Without onCreate
    // there is no onDestroy.
    if (c->created_ && !c->destroyed_) {
        c->destroyed_ = true;
        c->onDestroy();
        c->stopAllRoutines();  // in case onDestroy started one
    }
    c->destroyed_ = true;
    // The slot is emptied, not erased, because a frame pass may be walking the table by index. The
    // pointer is compared since slot_ is 0 for a component that was never registered, and slot 0
    // may belong to another.
    if (c->slot_ < components_.size() && components_[c->slot_].component == c) {
        countSlot(components_[c->slot_], -1);
        components_[c->slot_].component = nullptr;
        --liveComponents_;
        componentsNeedCompact_ = true;
    }
}

void Engine::teardownObject(SceneObject* o) {
    o->destroyPending_ = true;
    o->tearingDown_ = true;
    // Hooks may add children to an object being torn down (components added
    // to it are not started): go round until nothing is left alive. Raw
    // pointers are safe here: nothing is freed before the flush.
    for (;;) {
        std::vector<Component*> comps;
        for (auto& c : o->components_)
            if (!c->destroyed_) comps.push_back(c.get());
        std::vector<SceneObject*> kids;
        for (auto& ch : o->children_)
            if (!ch->tornDown_) kids.push_back(ch.get());
        if (comps.empty() && kids.empty()) break;
        // Every component of the object gets onDisable before the first onDestroy, so an onDestroy
        // does not meet a sibling that is still enabled. Children follow after their parent's
        // components.
        for (Component* c : comps) disableComponent(c);
        for (Component* c : comps) teardownComponent(c);
        for (SceneObject* ch : kids) teardownObject(ch);
    }
    o->tornDown_ = true;
}

std::unique_ptr<SceneObject> Engine::detach(SceneObject* o) {
    if (o->parent_) return o->parent_->detachChild(o);
    Scene* scene = o->scene_;
    if (!scene) return nullptr;
    auto& roots = scene->roots_;
    for (auto it = roots.begin(); it != roots.end(); ++it) {
        if (it->get() == o) {
            auto owned = std::move(*it);
            roots.erase(it);
            return owned;
        }
    }
    return nullptr;
}

void Engine::destroy(SceneObject* object) {
    if (!object || object->destroyPending_) return;
    object->destroyPending_ = true;
    // Held as a Ref: if the object goes by another route before the flush, the entry reads as none
    // and is skipped.
    pendingObjectDestroys_.emplace_back(object);
}

void Engine::destroy(Component* component) {
    if (!component || component->destroyPending_ || component->destroyed_) return;
    component->destroyPending_ = true;
    pendingComponentDestroys_.emplace_back(component);
}

void Engine::destroyImmediate(SceneObject* object) {
    if (!object || !object->lifeToken()->alive) return;
    // The hooks run while the object is still attached and alive, so they can reach its parent and
    // its Refs. Only then is it detached and marked dead; its memory waits for the flush, as the
    // caller may be one of its own hooks.
    teardownObject(object);
    auto owned = detach(object);
    markDead(object);
    if (owned) objectGraveyard_.push_back(std::move(owned));
}

void Engine::destroyImmediate(Component* c) {
    if (!c || !c->lifeToken()->alive) return;
    teardownComponent(c);
    c->lifeToken()->alive = false;
    auto& comps = c->object_->components_;
    for (auto it = comps.begin(); it != comps.end(); ++it) {
        if (it->get() == c) {
            componentGraveyard_.push_back(std::move(*it));
            comps.erase(it);
            break;
        }
    }
}

void Engine::markPersistent(SceneObject* object) {
    if (!object) return;
    // Persistence applies to whole trees: marking a child moves its root, and with it every
    // sibling branch.
    SceneObject& root = object->root();
    if (root.scene_ == &persistentScene_) return;
    Scene* from = root.scene_;
    if (!from) return;
    auto& roots = from->roots_;
    for (auto it = roots.begin(); it != roots.end(); ++it) {
        if (it->get() == &root) {
            root.scene_ = &persistentScene_;
            persistentScene_.roots_.push_back(std::move(*it));
            roots.erase(it);
            return;
        }
    }
}

SceneObject* Engine::findObject(std::string_view nameOrPath) const {
    // Splits at the first slash: "A/B/C" gives "A" and "B/C", while "A" leaves rest empty. Roots
    // may share a name, so when the path is not found under one, the search goes on to the next.
    std::string_view first = nameOrPath.substr(0, nameOrPath.find('/'));
    std::string_view rest = first.size() < nameOrPath.size() ? nameOrPath.substr(first.size() + 1) : "";
    for (SceneObject* root : allRoots()) {
        if (root->destroyPending_ || !root->activeInHierarchy()) continue;
        if (root->name() == first) {
            if (rest.empty()) return root;
            if (SceneObject* o = root->find(rest)) return o;
        }
    }
    return nullptr;
}

std::vector<SceneObject*> Engine::allRoots() const {
    std::vector<SceneObject*> out = activeScene_->rootObjects();
    for (SceneObject* r : persistentScene_.rootObjects()) out.push_back(r);
    return out;
}

void Engine::swapScene(const std::string& name, int buildIndex, const std::function<void(Engine&)>& build) {
    // What the old scene's onDestroy hooks make goes with it.
    teardownScenes({activeScene_.get()});
    activeScene_ = std::make_unique<Scene>(name, buildIndex);
    // Objects that were being built in the old scene went with it.
    if (build) {
        // The scope closes before sceneSwapped_ is invoked. Unless an outer scope is open,
        // listeners find the new scene's active components already created and enabled.
        ConstructionScope scope(*this);
        build(*this);
    }
    sceneSwapped_.invoke(name);
}

void Engine::countSlot(const ComponentSlot& slot, int delta) {
    // A delta of -1 becomes the largest size_t, and unsigned wraparound turns adding it into
    // subtracting one. Each +1 at registration must be matched by one -1 at teardown with the
    // slot's flags as they then stand.
    for (int bit = 0; bit < 3; ++bit)
        if (slot.frameHooks & (1u << bit)) hookUsers_[bit] += size_t(delta);
    if (slot.startPending) startsPending_ += size_t(delta);
}

template <uint8_t Hook, void (Component::*Run)()>
void Engine::runFrameHook() {
    static_assert(Hook == 1 || Hook == 2 || Hook == 4);
    // Hook bits 1, 2 and 4 map to counters 0, 1 and 2. When no registered component overrides the
    // hook, the table is not walked at all.
    if (hookUsers_[Hook == 1 ? 0 : Hook == 2 ? 1 : 2] == 0) return;
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        if (!(components_[i].frameHooks & Hook)) continue;
        // Looked up by index on each turn, since a hook may add components and move the table's
        // storage. Teardown leaves null entries behind.
        Component* c = components_[i].component;
        if (c && c->live_ && c->started_) (c->*Run)();
    }
}

void Engine::runFrame(double unscaledDelta) {
    if (unscaledDelta < 0) unscaledDelta = 0;
    ++time_.frameCount_;
    time_.realtime_ = clock_.now();
    time_.unscaledDeltaTime_ = unscaledDelta;
    time_.unscaledTime_ += unscaledDelta;
    // The cap comes before the scale: with a maximum of 0.1 and a scale of 2, a 0.5 s hitch
    // advances game time by 0.2 s.
    time_.deltaTime_ = std::min(unscaledDelta, time_.maximumDeltaTime_) * time_.timeScale_;
    time_.time_ += time_.deltaTime_;
    input_.beginFrame();

    // Drained early, so a value posted by a worker is there for the routines resumed later in this
    // same frame.
    mainThread_.drain();
    sceneManager_.update();

    // Components added during a pass are first seen in the next pass.
    const size_t n = startsPending_ ? components_.size() : 0;
    for (size_t i = 0; i < n; ++i) {
        if (!components_[i].startPending) continue;
        Component* c = components_[i].component;
        // A component that is not live keeps startPending and gets onStart in the first frame
        // whose start pass finds it live.
        if (c && c->live_ && !c->started_) {
            c->started_ = true;
            components_[i].startPending = false;  // before the hook: it may grow the table
            // Flag and count drop together; otherwise teardown would subtract this start a second
            // time through countSlot().
            --startsPending_;
            c->onStart();
        }
    }

    time_.fixedAccumulator_ += time_.deltaTime_;
    // The tolerance keeps float sums (5 x 0.02 in 0.1) from losing a step.
    while (time_.fixedAccumulator_ + 1e-9 >= time_.fixedDeltaTime_) {
        time_.fixedAccumulator_ -= time_.fixedDeltaTime_;
        time_.fixedTime_ += time_.fixedDeltaTime_;
        time_.inFixedStep_ = true;
        runFrameHook<Component::kFixedUpdate, &Component::onFixedUpdate>();
        time_.inFixedStep_ = false;
    }

    runFrameHook<Component::kUpdate, &Component::onUpdate>();
    // Routines resume between the two passes, so onLateUpdate sees what both onUpdate and the
    // routines changed.
    routines_.resumeReady();
    runFrameHook<Component::kLateUpdate, &Component::onLateUpdate>();

    // Rendering comes before the flush, so objects passed to destroy() in this frame still exist
    // while it runs.
    renderStage_.invoke();
    flush();
}

void Engine::flush() {
    // Destroys requested during the flush (by onDestroy hooks) run in it too.
    while (!pendingObjectDestroys_.empty() || !pendingComponentDestroys_.empty()) {
        // The list is moved out before the loop because hooks may queue more; those go into the
        // emptied list and the outer loop picks them up.
        auto comps = std::move(pendingComponentDestroys_);
        pendingComponentDestroys_.clear();
        for (auto& ref : comps)
            if (Component* c = ref.get()) destroyImmediate(c);
        auto objs = std::move(pendingObjectDestroys_);
        pendingObjectDestroys_.clear();
        for (auto& ref : objs)
            if (SceneObject* o = ref.get()) destroyImmediate(o);
    }
    // Memory is released only here, after the last hook, when no pass or teardown loop of the
    // frame still holds a raw pointer.
    objectGraveyard_.clear();
    componentGraveyard_.clear();
    if (componentsNeedCompact_) {
        std::erase_if(components_, [](const ComponentSlot& s) { return s.component == nullptr; });
        // Erasing shifts later entries down, so each slot_ is rewritten; teardownComponent() would
        // otherwise miss its entry and leave a dangling pointer in the table. The order of the
        // remaining components is kept.
        for (size_t i = 0; i < components_.size(); ++i) components_[i].component->slot_ = i;
        componentsNeedCompact_ = false;
    }
}

}  // namespace engine
