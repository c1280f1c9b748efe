// A user list whose requests fail: asked again after growing pauses (1, 2, 4
// ... capped at 30 s, on the manual clock), the card says why and when, and
// its button asks at once; an answer starts the pauses over.
#include <gtest/gtest.h>

#include "UserFixture.h"
#include "app/GameHintManager.h"
#include "browse/ListStateView.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "users/ContentVideosUser.h"

namespace vyrtest {
namespace {

class UserListRetryTest : public UserPageTest {
protected:
    UserPageController* OpenLocal() {
        SignIn("1001", "Lin");
        pages->OpenUserPage(config->m_localUserInfo(), true);
        return top();
    }
    // Runs frames until the list has been asked n times in all; the game time of each ask.
    std::vector<double> askTimes(size_t n, double dt = 0.05) {
        std::vector<double> times;
        size_t seen = users->callsOf("GetUserVideos").size();
        for (int i = 0; i < 20000 && times.size() < n; ++i) {
            tick(dt);
            size_t now = users->callsOf("GetUserVideos").size();
            for (; seen < now; ++seen) times.push_back(engine.time().time());
        }
        return times;
    }
};

TEST_F(UserListRetryTest, FailuresInARowWaitLongerUpToThirtySeconds) {
    users->standing["GetUserVideos"] = {2, std::nullopt};
    UserPageController* page = OpenLocal();
    ContentVideosUser* works = page->ContentVideosUsers[0].get();
    std::vector<double> t = askTimes(9);
    ASSERT_EQ(t.size(), 9u);
    const double expected[] = {1, 2, 4, 8, 16, 30, 30, 30};
    for (size_t i = 0; i + 1 < t.size(); ++i)
        EXPECT_NEAR(t[i + 1] - t[i], expected[i], 0.15) << "pause after failure " << i + 1;
    EXPECT_EQ(works->loadFailures(), 8);
    EXPECT_EQ(works->currentPageIndex(), 1) << "the same page is asked again";

    // The card: failed, why in words, and the countdown (once the answer is in).
    frames(3, 0.05);
    ListStateView* view = works->stateView.get();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->state(), ListStateView::State::Failed);
    EXPECT_TRUE(view->Panel_State->activeInHierarchy());
    EXPECT_TRUE(view->Button_Retry->object().activeInHierarchy());
    EXPECT_EQ(view->Text_Title->text(), ListStateView::Text(ListStateView::kUnreachable, "?"));
    const std::string countdown = ListStateView::Format(ListStateView::Text(ListStateView::kRetryIn, "?"), "30");
    EXPECT_NE(view->Text_Detail->text().find(countdown), std::string::npos) << view->Text_Detail->text();

    // The button asks at once; an answer with videos hides the card and starts the pauses over.
    users->standing["GetUserVideos"] = {1, VideoPage({Video("w1")})};
    const size_t before = users->callsOf("GetUserVideos").size();
    view->Button_Retry->press();
    ASSERT_TRUE(tickUntil([&] { return users->callsOf("GetUserVideos").size() > before; }, 3));
    ASSERT_TRUE(tickUntilTiles(page, 0, 1));
    frames(2);
    EXPECT_EQ(works->loadFailures(), 0);
    EXPECT_EQ(view->state(), ListStateView::State::Hidden);
    EXPECT_FALSE(view->Panel_State->activeInHierarchy());
}

TEST_F(UserListRetryTest, AnEmptyListWithoutALabelOfItsOwnSaysSo) {
    users->standing["GetUserVideos"] = {1, VideoPage({})};
    UserPageController* page = OpenLocal();
    ContentVideosUser* works = page->ContentVideosUsers[0].get();
    ASSERT_TRUE(works->stateView);
    tick();
    EXPECT_EQ(works->stateView->state(), ListStateView::State::Loading) << "before the answer";
    ASSERT_TRUE(tickUntil([&] { return works->pageEnd(); }, 200));
    frames(2);
    // The page's own empty label speaks for it.
    EXPECT_EQ(works->stateView->state(), ListStateView::State::Hidden);
    EXPECT_TRUE(works->Text_Empty->object().activeInHierarchy());
    works->Text_Empty = nullptr;
    frames(2);
    EXPECT_EQ(works->stateView->state(), ListStateView::State::Empty);
    EXPECT_EQ(works->stateView->Text_Title->text(), ListStateView::Text(ListStateView::kNothingHere, "?"));
}

}  // namespace
}  // namespace vyrtest

namespace vyrtest {
namespace {

class UserListMoreTest : public UserListRetryTest {};

TEST_F(UserListMoreTest, AFailedLaterPageKeepsTheTilesAndSaysSoOnTheHintLine) {
    LumoraSpace::VideoInfoList six;
    for (int i = 0; i < 6; ++i) six.push_back(Video("w" + std::to_string(i)));
    users->queued["GetUserVideos"] = {{1, VideoPage(six)}};
    users->standing["GetUserVideos"] = {2, std::nullopt};
    UserPageController* page = OpenLocal();
    GameHintManager* hints = GameHintManager::instance();
    if (!hints) {
        engine::SceneObject* hintObject = engine.createObject("GameHintManager");
        hints = hintObject->addComponent<GameHintManager>();
        hints->Text_HintInfo = engine.createObject("Text_HintInfo", hintObject)->addComponent<engine::ui::Text>();
    }
    ASSERT_TRUE(GameHintManager::instance() && hints->Text_HintInfo);
    engine::ui::Text* label = hints->Text_HintInfo.get();
    ContentVideosUser* works = page->ContentVideosUsers[0].get();
    ASSERT_TRUE(tickUntilTiles(page, 0, 6));
    ASSERT_TRUE(tickUntil([&] { return works->loadFailures() > 0; }, 600)) << "the next page fails";
    EXPECT_EQ(works->stateView->state(), ListStateView::State::Hidden) << "the tiles stay in view";
    EXPECT_NE(label->text().find(ListStateView::Text(ListStateView::kUnreachable, "?")), std::string::npos)
        << label->text();
    EXPECT_NE(label->text().find(ListStateView::Format(ListStateView::Text(ListStateView::kRetryIn, "?"), "1")),
              std::string::npos)
        << label->text();
}

}  // namespace
}  // namespace vyrtest
