// The touch pad through the whole chain on the simulated glasses: the AR
// client's library (fed as the device's channel feeds it), the bridge started
// by the scene's view objects, the pointer module and the ray cursor, real
// scenes loaded one after another.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include "ViewFixture.h"
#include "app/GameSceneManager.h"
#include "ar/VCtrlRayCast.h"
#include "ar/VyrARController.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiFactory.h"
#include "scenes/ViewObjects.h"

namespace {

const std::string kArClient = VYR_BINARY_DIR "/bin/libar_client.so";

void ResetArClient() {
    setenv("VYR_AR_CLIENT_LIB", kArClient.c_str(), 1);
    void* h = dlopen(kArClient.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(h) << dlerror();
    reinterpret_cast<void (*)()>(dlsym(h, "VyrSimArReset"))();
}

class TouchPadTest : public vyrtest::DeviceViewTest {
protected:
    TouchPadTest() {
        ResetArClient();
        // Two buttons on a panel beyond the cursor's depth: one in the middle
        // of the view, one 500 pixels right of it.
        auto build = [this](engine::Engine& e) {
            camera_ = e.createObject("Main Camera")->addComponent<engine::render::Camera>();
            camera_->setMain(true);
            engine::ui::UiFactory f(e);
            f.eventSystem();
            e.createObject("GameSceneManager")->addComponent<GameSceneManager>();
            engine::SceneObject* canvas = f.canvas("Canvas_Pad", camera_, 0, 100.0f);
            for (auto [name, x] : {std::pair{"Button_Centre", 0.0f}, std::pair{"Button_Right", 500.0f}}) {
                engine::ui::Button* b = f.button(canvas, name, name);
                engine::ui::rectOf(b->object()).place({0.5f, 0.5f}, {0.5f, 0.5f}, {x, 0.0f}, {300.0f, 200.0f});
                std::string scene = e.activeScene().name();
                b->onClick().subscribe([this, scene, n = std::string(name)] { clicks.push_back(scene + "/" + n); });
            }
            scenes::AddViewObjects(e);
        };
        engine.scenes().registerScene({"PadA", build, {}});
        engine.scenes().registerScene({"PadB", build, {}});
    }

    // The first scene at once, later ones through the scene manager, as the application changes scenes.
    void load(const std::string& name) {
        if (GameSceneManager::instance()) {
            GameSceneManager::LoadSceneAsync(name);
            ASSERT_TRUE(tickUntil(
                [&] { return engine.activeScene().name() == name && !GameSceneManager::instance()->isLoading(); },
                600));
        } else {
            engine.scenes().loadScene(name);
            tick();
        }
        // No render pass here: the sizes it would give the camera and canvas.
        camera_->setScreenSize({1920, 1080});
        for (auto* c : engine.findObjectsOfType<engine::ui::Canvas>(true)) c->setScreenSize({1920, 1080});
        frames(2);
    }
    void touch(float x, float y, VyrAR::ZorAction action) {
        drive(R"({"op":"ar_touch","x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + R"(,"action":)" +
              std::to_string(int(action)) + "}");
    }
    void tap() {
        touch(0, 0, VyrAR::ZorAction::Down);
        touch(0, 0, VyrAR::ZorAction::Up);
        frames(4);
    }
    // One finger held still past the tap time, then dx touch units a frame
    // for n frames, then lifted: a cursor move, no press.
    void slide(float dx, int n) {
        touch(0, 0, VyrAR::ZorAction::Down);
        touch(0, 0, VyrAR::ZorAction::Move);
        frames(40);
        for (int i = 1; i <= n; ++i) touch(dx * float(i), 0, VyrAR::ZorAction::Move);
        frames(n + 2);
        touch(dx * float(n), 0, VyrAR::ZorAction::Up);
        frames(2);
    }

    engine::render::Camera* camera_ = nullptr;
    std::vector<std::string> clicks;
};

TEST_F(TouchPadTest, TheSceneStartsTheBridgeOnceAndATapPressesTheButtonInBothViews) {
    headLock(0);
    load("PadA");
    EXPECT_TRUE(VyrAR::VyrARController::Instance().IsARReady());
    tap();  // the cursor starts in the middle
    EXPECT_EQ(clicks, std::vector<std::string>{"PadA/Button_Centre"});

    headLock(1);  // VR view: the pointer is the view's centre, no ray
    frames(2);
    clicks.clear();
    tap();
    EXPECT_EQ(clicks, std::vector<std::string>{"PadA/Button_Centre"});

    load("PadB");
    load("PadA");
    EXPECT_TRUE(VyrAR::VyrARController::Instance().IsARReady());
    // Every scene on the glasses carries the field-of-view panel.
    size_t panels = 0;
    for (engine::SceneObject* root : engine.activeScene().rootObjects()) panels += root->name() == "FovPanel";
    EXPECT_EQ(panels, 1u);
    EXPECT_EQ(log.count("Ovrin RUN HERE res: 0, HasInit: True"), 1u);  // InitARSDK once per run
    EXPECT_EQ(log.count("Ovrin RUN HERE"), 1u);
}

TEST_F(TouchPadTest, ASlideMovesTheCursorBeforeAndAfterASceneChange) {
    headLock(0);
    load("PadA");
    slide(20, 15);                // 20 units a frame: 33 pixels a frame, 500 in all
    EXPECT_TRUE(clicks.empty());  // a slide is no press
    tap();
    EXPECT_EQ(clicks, std::vector<std::string>{"PadA/Button_Right"});

    load("PadB");  // its own cursor is a copy that destroys itself at once
    ASSERT_TRUE(VCtrlRayCast::VRayPointer);
    slide(-20, 15);
    tap();
    slide(20, 15);
    tap();
    EXPECT_EQ(clicks, (std::vector<std::string>{"PadA/Button_Right", "PadB/Button_Centre", "PadB/Button_Right"}));
}

}  // namespace
