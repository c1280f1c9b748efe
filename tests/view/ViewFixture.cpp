/*
 * Sets up the scenes and the simulated glasses for the view tests and clears the process-wide
 * state between them. ViewTest resets that state, then registers two scenes with one builder; the
 * builder runs when loadViewScene loads a scene by name. DeviceViewTest adds a device on a socket
 * in its own temporary directory, and its requests go straight to the device's core through drive.
 */
#include "ViewFixture.h"

#include "app/GameSceneManager.h"
#include "ar/FovController.h"
#include "ar/PlyviaStartup.h"
#include "ar/TolvanVyrSDKCtrl.h"
#include "ar/VRControllerInputModule.h"
#include "ar/VyrViewMode.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/XRManager.h"
#include "engine/ui/UiFactory.h"
#include "scenes/ViewObjects.h"
#include "service/VyrXRManager.h"
#include "sim/device/DeviceCore.h"
#include "sim/device/SimulatedDevice.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

namespace vyrtest {

namespace {
void BuildViewScene(engine::Engine& e) {
    auto* cam = e.createObject("Main Camera")->addComponent<engine::render::Camera>();
    cam->setMain(true);
    engine::ui::UiFactory(e).eventSystem();
    e.createObject("GameSceneManager")->addComponent<GameSceneManager>();
    scenes::AddViewObjects(e);
}
}  // namespace

void ViewTest::ResetShared() {
    engine::xr::XRManager::reset();
    engine::Screen::reset();
    FovController::ResetShared();
    PlyviaStartup::StartingXR = false;
    TolvanVyrSDKCtrl::IsInit = false;
    // The tilt test stores a lambda here that refers to a local of its test body, so the hook must
    // be emptied before another test can call it.
    VyrViewMode::LockedShortVideoPlayback = {};
    VRControllerInputModule::ResetShared();
    if (VyrSDK::VyrXRManager::HasInstance()) VyrSDK::VyrXRManager::Instance().Release();
}

ViewTest::ViewTest() {
    ResetShared();
    engine.scenes().registerScene({"ViewA", BuildViewScene, {}});
    engine.scenes().registerScene({"ViewB", BuildViewScene, {}});
}

// In a device test this is the second reset in a row, so ResetShared must bear being repeated.
ViewTest::~ViewTest() { ResetShared(); }

void ViewTest::loadViewScene(const std::string& name) {
    engine.scenes().loadScene(name);
    tick();
}

engine::render::Camera* ViewTest::mainCamera() { return engine::render::Camera::main(engine); }

VyrViewMode* ViewTest::viewMode() { return VyrViewMode::hasInstance() ? VyrViewMode::instance() : nullptr; }

DeviceViewTest::DeviceViewTest() {
    char tmpl[] = "/tmp/vyr-view-XXXXXX";
    dir_ = mkdtemp(tmpl);
    std::string error;
    device_ = vyrsim::SimulatedDevice::Start(dir_ + "/device.sock", vyrsim::DeviceConfig{}, error);
    // EXPECT, since ASSERT's plain return does not compile in a constructor; drive asserts device_
    // again.
    EXPECT_TRUE(device_) << error;
}

DeviceViewTest::~DeviceViewTest() {
    ResetShared();  // the service modules let go of the device first
    device_.reset();
    // rmdir removes only an empty directory, so the socket file goes first.
    unlink((dir_ + "/device.sock").c_str());
    rmdir(dir_.c_str());
}

void DeviceViewTest::drive(const std::string& request) {
    ASSERT_TRUE(device_);
    std::string reply = device_->core().handleDriverLine(request);
    ASSERT_NE(reply.find("\"ack\""), std::string::npos) << request << " -> " << reply;
}

void DeviceViewTest::headLock(int value) { drive(R"({"op":"head_lock","value":)" + std::to_string(value) + "}"); }

}  // namespace vyrtest
