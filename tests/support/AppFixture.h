#pragma once
// An engine with the application's scenes registered and the process-wide
// statics of the application reset, so no test sees another's state.
#include "app/AppSettings.h"
#include "app/GameSceneManager.h"
#include "scenes/AppScenes.h"
#include "start/VyrSpaceManager.h"
#include "support/EngineFixture.h"

namespace vyrtest {

class AppTest : public EngineTest {
protected:
    AppTest() {
        app::AppSettings::Reset();
        GameSceneManager::loadingSceneName.clear();
        GameSceneManager::ActionSceneRefresh.clear();
        VyrSpaceManager::ResetRun();
        scenes::RegisterAppScenes(engine);
    }
    ~AppTest() override {
        app::AppSettings::Reset();
        VyrSpaceManager::ResetRun();
    }
};

}  // namespace vyrtest
