// The tilt warning against a real feed: the player manager's current feed
// pauses while the head is tilted and plays again once it is level.
#include <gtest/gtest.h>

#include "support/FeedFixture.h"
#include "ViewFixture.h"
#include "ar/VyrViewMode.h"
#include "engine/render/Camera.h"
#include "scenes/ViewObjects.h"

namespace {

class TiltFeedTest : public vyrtest::FeedTest {
protected:
    TiltFeedTest() {
        vyrtest::ViewTest::ResetShared();
        engine::ConstructionScope scope(engine);
        camera = engine.createObject("Main Camera")->addComponent<engine::render::Camera>();
        camera->setMain(true);
        scenes::RegisterViewTemplates(engine);
        scenes::AddViewObjects(engine);
    }
    ~TiltFeedTest() override { vyrtest::ViewTest::ResetShared(); }

    void roll(float degrees) {
        camera->transform().setRotation(glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1)));
        frames(5);
    }
    engine::render::Camera* camera = nullptr;
};

TEST_F(TiltFeedTest, TheCurrentFeedPausesWhileTiltedAndPlaysWhenLevel) {
    tick();
    VyrViewMode* vm = VyrViewMode::instance();
    ASSERT_TRUE(vm && vm->View_Correction);
    vm->SetViewModeState(EnumViewMode::VR);  // the desktop levels the camera in Fixed view

    roll(30);  // no feed open: the warning alone
    EXPECT_TRUE(vm->View_Correction->activeSelf());
    roll(0);

    VyrSpacePlayerSlideCtrl* f = openFeed({vyrtest::Video("a"), vyrtest::Video("b")}, 0);
    ASSERT_TRUE(f);
    script(f);
    VyrSpacePlayer* p = nullptr;
    ASSERT_TRUE(tickUntil([&] { return (p = f->LockVyrSpacePlayer.get()) && p->isPlaying(); }, 300));

    roll(16);
    EXPECT_TRUE(vm->View_Correction->activeSelf());
    EXPECT_FALSE(p->isPlaying());
    roll(10);
    EXPECT_FALSE(vm->View_Correction->activeSelf());
    EXPECT_TRUE(p->isPlaying());
}

}  // namespace
