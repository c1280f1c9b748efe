#pragma once
// Scenes by name. Scene code registers a definition per scene; its build
// index is its registration order. A load replaces every loaded object except
// those marked to survive scene changes.
//
// loadScene swaps at the start of the next frame. loadSceneAsync first runs
// the scene's optional prepare step on a worker thread (reading and decoding
// what the scene needs), reporting progress up to 0.9; with activation
// allowed, the swap happens at the start of the frame after preparation ends
// and progress becomes 1.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Engine;

// Handed to a prepare step; report() takes 0..1 of the preparation.
class ScenePreparation {
public:
    void report(float fraction) { fraction_.store(fraction < 0 ? 0 : fraction > 1 ? 1 : fraction); }
    float fraction() const { return fraction_.load(); }

private:
    std::atomic<float> fraction_{0.0f};
};

struct SceneDefinition {
    std::string name;
    std::function<void(Engine&)> build;              // main thread, inside a construction scope
    std::function<void(ScenePreparation&)> prepare;  // worker thread, optional
};

class SceneLoadOperation {
public:
    const std::string& sceneName() const { return sceneName_; }
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;

private:
    friend class SceneManager;
    std::string sceneName_;
    float progress_ = 0;
    bool done_ = false;
    bool prepared_ = false;
    std::shared_ptr<ScenePreparation> preparation_;
    std::shared_ptr<std::atomic<bool>> prepareFinished_;
};

class SceneManager {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();

    void registerScene(SceneDefinition definition);
    bool hasScene(const std::string& name) const;
    int buildIndexOf(const std::string& name) const;  // -1 when unknown
    std::vector<std::string> sceneNames() const;

    bool loadScene(const std::string& name);
    std::shared_ptr<SceneLoadOperation> loadSceneAsync(const std::string& name);

    // Engine, at the start of each frame: advances loads and swaps scenes.
    void update();

private:
    const SceneDefinition* find(const std::string& name) const;

    Engine& engine_;
    std::vector<SceneDefinition> definitions_;
    std::string pendingImmediate_;
    std::vector<std::shared_ptr<SceneLoadOperation>> loads_;
};

}  // namespace engine
