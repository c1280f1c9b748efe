/*
 * Keeps the scene definitions and turns load requests into scene swaps. Requests only record what
 * is wanted; update() does the swapping on the engine's side, so a caller's objects are not
 * replaced in the middle of its call. Asynchronous loads share a preparation object and a finished
 * flag with the worker, and all other fields of the operation stay with the main thread.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

SceneManager::SceneManager(Engine& engine) : engine_(engine) {}
SceneManager::~SceneManager() = default;

void SceneManager::registerScene(SceneDefinition definition) {
    for (auto& d : definitions_) {
        if (d.name == definition.name) {
            // Replaced in place, so the scene keeps its build index.
            d = std::move(definition);
            return;
        }
    }
    definitions_.push_back(std::move(definition));
}

const SceneDefinition* SceneManager::find(const std::string& name) const {
    for (auto& d : definitions_)
        if (d.name == name) return &d;
    return nullptr;
}

bool SceneManager::hasScene(const std::string& name) const { return find(name) != nullptr; }

int SceneManager::buildIndexOf(const std::string& name) const {
    for (size_t i = 0; i < definitions_.size(); ++i)
        if (definitions_[i].name == name) return int(i);
    return -1;
}

std::vector<std::string> SceneManager::sceneNames() const {
    std::vector<std::string> out;
    for (auto& d : definitions_) out.push_back(d.name);
    return out;
}

bool SceneManager::loadScene(const std::string& name) {
    if (!find(name)) {
        Log::error("SceneManager==>no scene named \"" + name + "\" in the build");
        return false;
    }
    // One slot: a second call before the next update() replaces the first.
    pendingImmediate_ = name;
    return true;
}

std::shared_ptr<SceneLoadOperation> SceneManager::loadSceneAsync(const std::string& name) {
    const SceneDefinition* def = find(name);
    if (!def) {
        Log::error("SceneManager==>no scene named \"" + name + "\" in the build");
        return nullptr;
    }
    auto op = std::make_shared<SceneLoadOperation>();
    op->sceneName_ = name;
    op->preparation_ = std::make_shared<ScenePreparation>();
    op->prepareFinished_ = std::make_shared<std::atomic<bool>>(false);
    if (def->prepare) {
        // The job captures its own shared pointers and a copy of the function, so it needs neither
        // the operation nor the definition to stay put.
        auto prep = op->preparation_;
        auto finished = op->prepareFinished_;
        auto fn = def->prepare;
        engine_.workers().submit([prep, finished, fn] {
            fn(*prep);
            // Set after the step returns, so a main thread that reads true also sees everything
            // the step wrote.
            finished->store(true);
        });
    } else {
        // Nothing to prepare, so the next update() can already swap.
        op->prepareFinished_->store(true);
    }
    loads_.push_back(op);
    return op;
}

void SceneManager::update() {
    if (!pendingImmediate_.empty()) {
        // Taken out before the swap, so a loadScene call made while the scene is being built is
        // kept for the next update().
        std::string name = std::move(pendingImmediate_);
        pendingImmediate_.clear();
        if (const SceneDefinition* def = find(name)) engine_.swapScene(name, buildIndexOf(name), def->build);
    }
    // Loads finish in request order; one swap per frame.
    for (size_t i = 0; i < loads_.size(); ++i) {
        auto& op = loads_[i];
        if (!op->prepared_) {
            // Preparation fills the first 0.9: a reported 0.5 shows as 0.45. A reported 1 does not
            // end it; the finished flag does.
            op->progress_ = 0.9f * op->preparation_->fraction();
            if (op->prepareFinished_->load()) {
                op->prepared_ = true;
                op->progress_ = 0.9f;
            }
        }
        // Only the oldest load may swap. If it is held back by allowSceneActivation, later ones
        // wait behind it, though their progress still advances.
        if (i == 0 && op->prepared_ && op->allowSceneActivation) {
            const SceneDefinition* def = find(op->sceneName_);
            engine_.swapScene(op->sceneName_, buildIndexOf(op->sceneName_), def->build);
            op->progress_ = 1.0f;
            op->done_ = true;
            loads_.erase(loads_.begin());
            --i;
            break;
        }
    }
}

}  // namespace engine
