/*
 * Starts the stereo display by running the XR loader's initialisation as a routine on a scene
 * object, ticking frames until it completes, then starting the subsystems.
 */
#include "EngineFixture.h"

#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/render/XRManager.h"

namespace vyrtest {

namespace {
struct RoutineStarter : engine::Component {
    engine::Routine routine;
    void onStart() override { startRoutine(std::move(routine)); }
};
}  // namespace

bool EngineTest::startStereoDisplay(int maxFrames) {
    engine::xr::XRManager& xr = engine::xr::XRManager::instance();
    // The routine is assigned after addComponent returns, so onStart must not run before the first
    // tick.
    engine.createObject("StereoStarter")->addComponent<RoutineStarter>()->routine = xr.initializeLoader();
    if (!tickUntil([&] { return xr.activeLoader() != nullptr && xr.isInitializationComplete(); }, maxFrames))
        return false;
    xr.startSubsystems();
    return engine::xr::XRManager::isDisplayActive();
}

}  // namespace vyrtest
