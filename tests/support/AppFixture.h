#pragma once
// An engine with the application's scenes registered and the process-wide
// statics of the application reset, so no test sees another's state.
#include "app/AppSettings.h"
#include "app/GameSceneManager.h"
#include "engine/core/ProcessState.h"
#include "scenes/AppScenes.h"
#include "start/VyrSpaceManager.h"
#include "support/EngineFixture.h"

namespace vyrtest {

class AppTest : public EngineTest {
protected:
    AppTest() {
        engine::ProcessState::resetAll();
        scenes::RegisterAppScenes(engine);
    }
    ~AppTest() override { engine::ProcessState::resetAll(); }
};

}  // namespace vyrtest
