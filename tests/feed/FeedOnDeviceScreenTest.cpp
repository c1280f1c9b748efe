// What the feed shows on the device, where the controller menu replaces the
// on-screen buttons, against the desktop.
#include "engine/ui/Graphic.h"
#include "service/VyrTouch.h"
#include "support/FeedFixture.h"

using namespace vyrtest;

namespace {

class FeedButtonsTest : public FeedTest, public ::testing::WithParamInterface<bool> {
protected:
    FeedButtonsTest() : FeedTest(GetParam()) {}
    int drawnGraphics(engine::SceneObject& o) {
        int n = 0;
        for (auto* g : o.getComponentsInChildren<engine::ui::Graphic>(false)) n += g->isActiveAndEnabled();
        return n;
    }
};

TEST_P(FeedButtonsTest, OnlyTheDesktopShowsTheButtonsAndBackClosesTheFeedOnBoth) {
    const bool onDevice = GetParam();
    openFeed({Video("a"), Video("b")}, 0);
    frames(2);
    VyrSpacePlayerSlideCtrl* f = feed();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->VideoViewUIButtons->activeInHierarchy(), !onDevice);
    EXPECT_EQ(drawnGraphics(f->Button_Back->object()) > 0, !onDevice) << "the back button shows on the desktop only";

    // The BACK key presses the top of the back stack, as the dispatcher does.
    ASSERT_FALSE(VyrTouch::GlobalBack.empty());
    ASSERT_EQ(VyrTouch::GlobalBack.back().get(), f->Button_Back.get());
    VyrTouch::GlobalBack.back()->press();
    tick();
    EXPECT_EQ(manager->lockPlayer.get(), nullptr) << "closed";
    EXPECT_TRUE(VyrTouch::GlobalBack.empty());
}

INSTANTIATE_TEST_SUITE_P(Feed, FeedButtonsTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "OnTheDevice" : "OnTheDesktop"; });

}  // namespace
