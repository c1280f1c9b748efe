// Persistent canvases follow the active scene's main camera.
#include <gtest/gtest.h>

#include "app/CanvasRetarget.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace vyrtest {
namespace {

// Builds a UI root with one active and one inactive canvas, both pointed at a persistent main
// camera, then checks that retargeting moves the active one to the main camera created in the
// active scene.
class CanvasRetargetTest : public EngineTest {};

TEST_F(CanvasRetargetTest, ActiveCanvasesUnderTheRootGetTheActiveScenesMainCamera) {
    SceneObject* ui = engine.createObject("UIRoot");
    engine.markPersistent(ui);
    auto* oldCam = engine.createObject("Old")->addComponent<render::Camera>();
    oldCam->setMain(true);
    engine.markPersistent(&oldCam->object());  // a main camera outside the active scene
    auto* a = engine.createObject("A", ui)->addComponent<ui::Canvas>();
    SceneObject* hiddenObj = engine.createObject("Hidden", ui);
    auto* hidden = hiddenObj->addComponent<ui::Canvas>();
    // Inactive before the retarget, so this canvas shows that a hidden one keeps the camera it
    // had.
    hiddenObj->setActive(false);
    // Both canvases start on the old camera, so a changed pointer can only come from the retarget.
    a->setWorldCamera(oldCam);
    hidden->setWorldCamera(oldCam);

    auto* sceneCam = engine.createObject("Main Camera")->addComponent<render::Camera>();
    sceneCam->setMain(true);
    tick();
    RetargetCanvases(*ui);
    EXPECT_EQ(a->worldCamera(), sceneCam);
    EXPECT_EQ(hidden->worldCamera(), oldCam);
}

}  // namespace
}  // namespace vyrtest
