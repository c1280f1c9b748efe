// The per-scene set-up: pointer module swap on the glasses, gaze point under
// the main camera, one controller for the whole run.
#include <gtest/gtest.h>

#include "ViewFixture.h"
#include "app/GameSceneManager.h"
#include "ar/TolvanVyrSDKCtrl.h"
#include "ar/VRControllerInputModule.h"
#include "ar/VyrViewMode.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/MouseKeyboardInputModule.h"

namespace {

using vyrtest::ViewTest;

// A snapshot in plain values, which stays readable after the scene it was taken from has been
// unloaded.
struct SetupState {
    bool interactionManagerActive;
    bool mouseKeyboardEnabled;
    size_t pointerModules;
};

// Each missing object reads as false or 0 instead of being dereferenced, so a test sees an
// incomplete set-up as a failed expectation and not as a crash.
SetupState ReadSetup(engine::Engine& e) {
    auto* ctrl = e.findObjectOfType<TolvanVyrSDKCtrl>();
    auto* events = engine::ui::EventSystem::current(e);
    SetupState s{};
    s.interactionManagerActive = ctrl && ctrl->InteractionManager && ctrl->InteractionManager->activeSelf();
    auto* mk = events ? events->object().getComponent<engine::ui::MouseKeyboardInputModule>() : nullptr;
    s.mouseKeyboardEnabled = mk && mk->enabled();
    s.pointerModules = events ? events->object().getComponents<VRControllerInputModule>().size() : 0;
    return s;
}

// An ASSERT in here ends this helper but not the calling test. The object must be a child of the
// given camera, at a fixed distance in front of it.
void ExpectGazePoint(engine::render::Camera* cam) {
    ASSERT_TRUE(cam);
    engine::SceneObject* gaze = cam->object().find("gazepoint");
    ASSERT_TRUE(gaze);
    EXPECT_EQ(gaze->transform().localPosition(), glm::vec3(0, 0, 28));
    EXPECT_EQ(gaze->transform().localScale(), glm::vec3(0.8f));
    size_t copies = 0;
    // A lookup by name would not reveal duplicates, so the direct children with that name are
    // counted. Each comparison adds 0 or 1.
    for (size_t i = 0; i < cam->object().childCount(); ++i) copies += cam->object().child(i)->name() == "gazepoint";
    EXPECT_EQ(copies, 1u);
}

// Off the glasses the swap is skipped as a whole, but the gaze point does not depend on the
// platform.
TEST_F(ViewTest, DesktopKeepsTheMouseAndStillPlacesTheGazePoint) {
    loadViewScene();
    SetupState s = ReadSetup(engine);
    EXPECT_FALSE(s.interactionManagerActive);
    EXPECT_TRUE(s.mouseKeyboardEnabled);
    EXPECT_EQ(s.pointerModules, 0u);
    ExpectGazePoint(mainCamera());
}

TEST_F(ViewTest, OnTheGlassesEveryLoadedSceneGetsThePointerModule) {
    // The platform has to be set before the scene loads, because the controller chooses its set-up
    // while the scene comes up.
    engine::ScopedRuntime android(engine::RuntimePlatform::Android);
    loadViewScene("ViewA");
    // Kept to check after the scene change that the surviving controller is this same object.
    auto* first = engine.findObjectOfType<TolvanVyrSDKCtrl>();
    ASSERT_TRUE(first);
    SetupState a = ReadSetup(engine);
    EXPECT_TRUE(a.interactionManagerActive);
    EXPECT_FALSE(a.mouseKeyboardEnabled);
    EXPECT_EQ(a.pointerModules, 1u);
    // Being attached to the event system is not enough; the new module must also be the one in
    // use.
    EXPECT_TRUE(engine::ui::EventSystem::current(engine)->currentInputModule() ==
                engine::ui::EventSystem::current(engine)->object().getComponent<VRControllerInputModule>());
    ExpectGazePoint(mainCamera());

    GameSceneManager::LoadSceneAsync("ViewB");
    ASSERT_TRUE(tickUntil(
        [&] { return engine.activeScene().name() == "ViewB" && !GameSceneManager::instance()->isLoading(); }, 600));
    // A few more frames let the new scene settle before the controllers are counted.
    frames(2);

    // The second controller destroyed itself; the first, kept across the
    // load, set the new scene up.
    std::vector<TolvanVyrSDKCtrl*> ctrls = engine.findObjectsOfType<TolvanVyrSDKCtrl>(true);
    ASSERT_EQ(ctrls.size(), 1u);
    EXPECT_EQ(ctrls[0], first);
    SetupState b = ReadSetup(engine);
    EXPECT_FALSE(b.mouseKeyboardEnabled);
    // ViewB's event system must have received exactly one pointer module: none would mean that the
    // kept controller ignored the new scene, two that it was set up twice.
    EXPECT_EQ(b.pointerModules, 1u);
    engine::render::Camera* cam = mainCamera();
    ASSERT_TRUE(cam);
    // Makes sure the checks look at the new scene's camera and not at one left over from ViewA.
    EXPECT_EQ(cam->object().scene(), &engine.activeScene());
    ExpectGazePoint(cam);

    // One view mode for the run; its canvases follow the new camera.
    ASSERT_EQ(engine.findObjectsOfType<VyrViewMode>(true).size(), 1u);
    // The view mode outlives the scene change, so its canvases have to be pointed at the new
    // camera.
    for (auto* canvas : viewMode()->object().getComponentsInChildren<engine::ui::Canvas>()) {
        EXPECT_EQ(canvas->worldCamera(), cam);
        EXPECT_EQ(canvas->renderMode(), engine::ui::RenderMode::ScreenSpaceCamera);
        EXPECT_FLOAT_EQ(canvas->planeDistance(), 5.0f);
    }
}

TEST_F(ViewTest, ASceneWithoutMainCameraGetsNoGazePointAndSaysSo) {
    engine.scenes().registerScene({"NoCamera",
                                   [](engine::Engine& e) {
                                       // The controller is the single object this scene creates,
                                       // so there is no camera for it to find.
                                       e.createObject("TolvanVyrSDKCtrl")->addComponent<TolvanVyrSDKCtrl>();
                                   },
                                   {}});
    loadViewScene("NoCamera");
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "no main camera"));
    // The missing camera costs the gaze point and a warning, but the set-up still counts as done.
    EXPECT_TRUE(TolvanVyrSDKCtrl::IsInit);
}

}  // namespace
