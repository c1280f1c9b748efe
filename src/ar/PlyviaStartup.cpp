/*
 * Checks the screen on each update and starts XR through a routine once width exceeds height. The
 * static StartingXR flag and the active-display test keep attempts from overlapping. The routine
 * clears the flag however it ends, so after a failure a later update tries again. StopXR undoes
 * the start in reverse: subsystems first, then the loader.
 */
#include "ar/PlyviaStartup.h"

#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/XRDisplaySubsystem.h"
#include "engine/render/XRManager.h"
#include "engine/core/ProcessState.h"

namespace {
// Tests in one executable must each start from a fresh process's state.
[[maybe_unused]] const bool kPlyviaStartupResets = engine::ProcessState::onReset("PlyviaStartup", [] {
    PlyviaStartup::StartingXR = false;
});
}  // namespace

using engine::xr::XRManager;

void PlyviaStartup::onStart() {
    engine::xr::XRDisplaySubsystem* display = XRManager::activeDisplay();
    if (!display) return;
    engine::Screen::setSleepTimeout(engine::Screen::kNeverSleep);
    engine::Screen::setBrightness(1.0f);
    engine::xr::StereoViewer& viewer = XRManager::instance().viewer();
    if (!viewer.hasDeviceParameters()) viewer.scanDeviceParameters();
    std::ostringstream line;
    line << "Ovrin XRSetting Scale: " << display->eyeTextureResolutionScale() << ", w: " << display->eyeTextureWidth()
         << ", h: " << display->eyeTextureHeight();
    engine::Log::info(line.str());
}

void PlyviaStartup::onUpdate() {
    if (StartingXR || XRManager::isDisplayActive()) return;
    // A square screen still waits: 1080 by 1080 returns, 1920 by 1080 goes on.
    if (engine::Screen::height() >= engine::Screen::width()) return;
    engine::Log::info("Current Screen Config START XR");
    // Has to be set before the routine is launched: set afterwards, it could overwrite the clear
    // of a routine that had already finished, and no later start would get past the guard.
    StartingXR = true;
    startRoutine_ = startRoutine(StartXR());
    engine::xr::StereoViewer& viewer = XRManager::instance().viewer();
    if (!viewer.hasDeviceParameters()) viewer.scanDeviceParameters();
    if (viewer.isDeviceParametersChanged()) viewer.reloadDeviceParameters();
    viewer.updateScreenParams();
}

engine::Routine PlyviaStartup::StartXR() {
    engine::Log::info("Initializing XR...");
    StartingXR = true;
    // Also when the routine is cut short with its component: a stale flag
    // would block every later start.
    struct ClearStarting {
        ~ClearStarting() { StartingXR = false; }
    } clearStarting;
    XRManager& xr = XRManager::instance();
    co_await xr.initializeLoader();
    // Success is judged by whether a loader is active after the wait. On failure the subsystems
    // are left alone and the routine simply ends.
    if (!xr.activeLoader()) {
        engine::Log::error("Initializing XR Failed. Check Editor or Player log for details.");
    } else {
        engine::Log::info("Starting XR...");
        xr.startSubsystems();
    }
}

void PlyviaStartup::StopXR() {
    engine::Log::info("Stopping XR...");
    XRManager& xr = XRManager::instance();
    xr.stopSubsystems();
    xr.deinitializeLoader();
    engine::Log::info("XR stopped completely.");
}
