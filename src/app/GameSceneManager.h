#pragma once
// The persistent scene loader. LoadSceneAsync is how every screen changes
// scene: it runs one load routine at a time on the accepted instance, asks the
// three virtual steps (start, progress, end) so a subclass can fade a mask,
// and raises ActionSceneRefresh(sceneName) once the new scene is up.
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"

class GameSceneManager : public engine::Component {
public:
    // Raised once after every completed LoadSceneAsync, with the new scene's
    // name. Subscribers that can be destroyed unsubscribe in their onDestroy.
    static inline engine::Event<const std::string&> ActionSceneRefresh;
    // Name of the scene being loaded, or empty.
    static inline std::string loadingSceneName;

    static GameSceneManager* instance();

    // The active scene's name (kept in _sceneName).
    std::string sceneName();

    static void LoadScene(const std::string& sceneName);
    static void LoadSceneAsync(const std::string& sceneName);
    static void GCCollect();

    bool isLoading() const;

protected:
    // A fade subclass overrides these; here the first two are true at once.
    virtual bool OnSceneLoadStart() { return true; }
    virtual bool OnSceneLoadEnd() { return true; }
    virtual void OnSceneLoadProgress(float progress) {}

    void onCreate() override;
    void onDestroy() override;

private:
    engine::Routine LoadRoutine(std::string sceneName);

    static inline engine::Ref<GameSceneManager> _instance;
    bool isInit = false;
    std::string _sceneName;
    engine::RoutineHandle loadRoutine_;
};
