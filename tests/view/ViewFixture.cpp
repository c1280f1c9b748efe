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
    VyrViewMode::LockedShortVideoPlayback = {};
    VRControllerInputModule::ResetShared();
    if (VyrSDK::VyrXRManager::HasInstance()) VyrSDK::VyrXRManager::Instance().Release();
}

ViewTest::ViewTest() {
    ResetShared();
    engine.scenes().registerScene({"ViewA", BuildViewScene, {}});
    engine.scenes().registerScene({"ViewB", BuildViewScene, {}});
}

ViewTest::~ViewTest() { ResetShared(); }

void ViewTest::loadViewScene(const std::string& name) {
    engine.scenes().loadScene(name);
    tick();
}

engine::render::Camera* ViewTest::mainCamera() { return engine::render::Camera::main(engine); }

VyrViewMode* ViewTest::viewMode() { return VyrViewMode::hasInstance() ? VyrViewMode::instance() : nullptr; }

}  // namespace vyrtest
