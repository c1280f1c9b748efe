/*
 * Keeps one accepted scene loader alive across scenes and runs scene changes through it.
 * LoadSceneAsync finds or creates that instance and starts LoadRoutine, which waits for the start
 * step, loads with activation held back, activates, waits for the end step and then raises the
 * refresh event. instance() and onCreate() work as a pair: the first accepts a component by
 * setting isInit, the second removes one that was not accepted.
 */
#include "app/GameSceneManager.h"

#include <malloc.h>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

namespace {
[[maybe_unused]] const bool kGameSceneManagerResets = engine::ProcessState::onReset("GameSceneManager", [] {
    GameSceneManager::loadingSceneName.clear();
    GameSceneManager::ActionSceneRefresh.clear();
});
}  // namespace

GameSceneManager* GameSceneManager::instance() {
    if (GameSceneManager* m = _instance.get()) return m;
    engine::Engine* e = engine::Engine::current();
    if (!e) return nullptr;
    GameSceneManager* found = nullptr;
    for (GameSceneManager* m : e->findObjectsOfType<GameSceneManager>(true))
        if (m->object().activeInHierarchy() && !m->object().destroyPending()) {
            found = m;
            break;
        }
    if (!found) {
        engine::SceneObject* o = e->createObject("GameSceneManager");
        found = o->addComponent<GameSceneManager>();
        // If onCreate has run by now, it has called instance() itself and may have accepted a
        // component already, so the cache is read again.
        if (GameSceneManager* m = _instance.get()) return m;
        if (!found) return nullptr;
    }
    _instance = found;
    found->isInit = true;
    e->markPersistent(&found->object());
    return found;
}

void GameSceneManager::onCreate() {
    GameSceneManager* accepted = instance();
    // instance() may just have accepted this very component; if the flag is still off, another one
    // holds the place and this object goes.
    if (!isInit) {
        engine().destroyImmediate(&object());
        return;
    }
    engine::SceneObject& o = accepted->object();
    const std::string suffix = "(instance)";
    const std::string& n = o.name();
    if (n.size() < suffix.size() || n.compare(n.size() - suffix.size(), suffix.size(), suffix) != 0)
        o.setName(n + suffix);
}

void GameSceneManager::onDestroy() {
    // A rejected duplicate must not clear the state that belongs to the accepted instance.
    if (isInit && _instance.get() == this) {
        _instance.reset();
        loadingSceneName.clear();
    }
}

std::string GameSceneManager::sceneName() {
    _sceneName = engine().activeScene().name();
    return _sceneName;
}

bool GameSceneManager::isLoading() const { return !loadRoutine_.empty() && isRunning(loadRoutine_); }

void GameSceneManager::GCCollect() {
    engine::Log::info("GameSceneManager.GCCollect==>主动回收内存");
    if (engine::Engine* e = engine::Engine::current()) e->resources().unloadUnusedAssets();
    malloc_trim(0);
}

void GameSceneManager::LoadScene(const std::string& sceneName) {
    GCCollect();
    engine::Log::info("GameSceneManager.LoadScene==>" + sceneName);
    if (engine::Engine* e = engine::Engine::current()) e->scenes().loadScene(sceneName);
}

void GameSceneManager::LoadSceneAsync(const std::string& sceneName) {
    GCCollect();
    engine::Log::info("GameSceneManager.LoadSceneAsync==>" + sceneName);
    GameSceneManager* m = instance();
    if (!m) return;
    // A request during a running load is dropped, not queued.
    if (m->isLoading()) {
        engine::Log::warning("GameSceneManager.LoadSceneAsync==>" + loadingSceneName + ":Loading……");
        return;
    }
    m->loadRoutine_ = m->startRoutine(m->LoadRoutine(sceneName));
}

engine::Routine GameSceneManager::LoadRoutine(std::string sceneName) {
    loadingSceneName = sceneName;
    co_await engine::WaitUntil{[this] { return OnSceneLoadStart(); }};

    auto op = engine().scenes().loadSceneAsync(sceneName);
    if (op) {
        // Holds the new scene back until the progress step has been given 1.0.
        op->allowSceneActivation = false;
        // Progress stops at 0.9 while activation is held back.
        while (op->progress() < 0.9f) {
            OnSceneLoadProgress(op->progress());
            co_await engine::WaitSeconds{0.02};
        }
        OnSceneLoadProgress(1.0f);
        op->allowSceneActivation = true;
        co_await engine::WaitUntil{[op] { return op->isDone(); }};
    }

    co_await engine::WaitUntil{[this] { return OnSceneLoadEnd(); }};
    if (ActionSceneRefresh.hasSubscribers()) ActionSceneRefresh.invoke(sceneName);
    // Cleared after the event, so subscribers still find the new scene in loadingSceneName.
    loadRoutine_ = {};
    loadingSceneName.clear();
}
