// Opening, stacking and closing user pages, the profile, the counter refresh
// and the follow button, over the feed fixture with scripted answers.
#include <chrono>

#include <gtest/gtest.h>

#include "UserFixture.h"
#include "browse/BrowseRoutes.h"
#include "content/VyrSpaceData.h"
#include "engine/core/SceneObject.h"
#include "service/VyrTouch.h"
#include "browse/ClassUserImg.h"

namespace vyrtest {
namespace {

using engine::LogLevel;

// The feed counts as visible when this root object is shown. A null controller gives a null root
// instead of being dereferenced.
engine::SceneObject* FeedRoot(VyrSpacePlayerSlideCtrl* f) { return f ? f->parentVyrSpacePlayerSlide.get() : nullptr; }

// The signed-in user's page is picked by comparing ids, so the false passed for "local" below does
// not lead to an ordinary page. Both ways in must end at one page object, which closing hides
// rather than destroys.
TEST_F(UserPageTest, LocalIdFromAnAvatarOpensTheOneLocalPage) {
    SignIn("1001", "Lin");
    // As an avatar in the feed opens it: not marked local, but the signed-in id.
    BrowseRoutes::OpenUserPage(User("1001"), false);
    engine::SceneObject* local = pages->localUserPage.get();
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->name(), "UserPageController_Local");
    UserPageController* page = controllerOf(local);
    EXPECT_TRUE(page->isLocalUser);
    EXPECT_TRUE(page->IsOpen);

    // The main screen's button opens the same page with the configuration's record.
    pages->OpenUserPage(config->m_localUserInfo(), true);
    EXPECT_EQ(pages->localUserPage.get(), local);
    EXPECT_EQ(page->m_UserInfo, config->m_localUserInfo());
    // One cached entry after two openings shows that the second call reused the page instead of
    // stacking another.
    EXPECT_EQ(pages->cacheUserPages().size(), 1u);
    // Reopening must not push the page's back button a second time, or one press would leave a
    // stale entry behind.
    ASSERT_EQ(VyrTouch::GlobalBack.size(), 1u);
    EXPECT_EQ(VyrTouch::GlobalBack.back().get(), page->Button_Back.get());

    // Closing keeps the page, hidden, for the next opening.
    VyrTouch::GlobalBack.back()->press();
    EXPECT_FALSE(page->IsOpen);
    EXPECT_FALSE(Shown(page->UserPage.get()));
    EXPECT_EQ(pages->localUserPage.get(), local);
    EXPECT_TRUE(VyrTouch::GlobalBack.empty());
    // The hidden page still exists in localUserPage but is no longer the current one. The two
    // fields answer different questions: which page is kept, and which page is open.
    EXPECT_EQ(pages->lockUserPage(), nullptr);
}

// A null record and a record with an empty id are refused alike, the latter even when it is passed
// as local. Each call logs one line, hence the count of 2, and neither leaves a page or a cache
// entry.
TEST_F(UserPageTest, MissingUserOpensNothing) {
    pages->OpenUserPage(nullptr, false);
    pages->OpenUserPage(User(""), true);
    EXPECT_TRUE(pages->cacheUserPages().empty());
    EXPECT_EQ(pages->localUserPage.get(), nullptr);
    EXPECT_EQ(log.count("UserPageManager.OpenUserPage=>用户ID 为 Null！"), 2u);
}

// Pages of other users are not reused by id when one page is opened directly over another: the
// same user twice gives two objects. The back stack then unwinds them from the newest to the
// oldest and ends at the feed's own button.
TEST_F(UserPageTest, OtherUserTwiceStacksTwoPagesThatBackClosesTopDownThenRevealsTheFeed) {
    SignIn("1001", "Lin");
    VyrSpacePlayerSlideCtrl* f = openFeed({Video("a")}, 0);
    ASSERT_NE(f, nullptr);
    tick();
    pages->OpenUserPage(User("2002"), false);
    UserPageController* first = top();
    pages->OpenUserPage(User("2002"), false);
    UserPageController* second = top();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->object().name(), "UserPageController_Other");
    // The newer page must come later among its siblings, so that it lies over the older one.
    EXPECT_GT(second->object().siblingIndex(), first->object().siblingIndex());
    EXPECT_FALSE(Shown(FeedRoot(f)));
    // Feed, first page, second page.
    ASSERT_EQ(VyrTouch::GlobalBack.size(), 3u);

    // The raw pointers dangle once their pages are closed. These references turn false when the
    // page is destroyed, so they can still be tested after that.
    engine::Ref<UserPageController> firstRef(first), secondRef(second);
    VyrTouch::GlobalBack.back()->press();
    EXPECT_FALSE(secondRef);  // destroyed at once
    EXPECT_EQ(top(), first);
    EXPECT_TRUE(Shown(FeedRoot(f)));  // each close shows the feed under the pages again
    VyrTouch::GlobalBack.back()->press();
    EXPECT_FALSE(firstRef);
    EXPECT_EQ(pages->lockUserPage(), nullptr);
    // Of the three entries the two page buttons are gone, each removed by its own press, and the
    // feed's entry is left.
    ASSERT_EQ(VyrTouch::GlobalBack.size(), 1u);
    EXPECT_EQ(VyrTouch::GlobalBack.back().get(), f->Button_Back.get());
    EXPECT_TRUE(Shown(FeedRoot(f)));
}

// The order here is page, then a feed over it, then the same user again from that feed. Instead of
// a second page, the feed is closed and the page underneath comes back. A different user in the
// same position does get a new page.
TEST_F(UserPageTest, SameUserFromAFeedOpenedOnTheirPageClosesTheFeed) {
    SignIn("1001", "Lin");
    pages->OpenUserPage(User("2002"), false);
    UserPageController* pageA = top();
    openFeed({Video("a")}, 0);
    tick();
    // Without an open feed at this point, the null check after the second opening would prove
    // nothing.
    ASSERT_NE(manager->lockPlayer.get(), nullptr);

    pages->OpenUserPage(User("2002"), false);
    tick();
    EXPECT_EQ(manager->lockPlayer.get(), nullptr);
    EXPECT_EQ(top(), pageA);
    EXPECT_EQ(pages->cacheUserPages().size(), 1u);
    EXPECT_TRUE(Shown(pageA->UserPage.get()));
    // The feed's back entry has to go together with the feed. If it stayed, the next back press
    // would reach a closed feed instead of the page.
    ASSERT_EQ(VyrTouch::GlobalBack.size(), 1u);
    EXPECT_EQ(VyrTouch::GlobalBack.back().get(), pageA->Button_Back.get());

    // Another user from the next feed stacks a page as usual.
    openFeed({Video("b")}, 0);
    pages->OpenUserPage(User("3003"), false);
    EXPECT_NE(top(), pageA);
    // The feed stays open here, because user 3003 is not the owner of the page beneath it.
    EXPECT_NE(manager->lockPlayer.get(), nullptr);
}

// The two pages differ in more than their texts: another user's page has the follow button and
// shows just the first tab, while the own page shows every tab and no follow button.
TEST_F(UserPageTest, ProfileOfLocalAndOtherPages) {
    SignIn("1001", "Lin");
    auto other = User("2002", "Alex");
    other->sex = 1;
    other->profile = "Climber";
    // The counters cover both formats: 15020 is shortened to one decimal, "1.5W", while 9999 is
    // still written out in full.
    other->likes_num = 15020;
    other->followers_num = 3;
    other->fans_num = 9999;
    pages->OpenUserPage(other, false);
    UserPageController* page = top();
    EXPECT_EQ(page->Text_UserNickname->text(), "Alex");
    EXPECT_EQ(page->Text_MetaId->text(), "ID：882002");
    EXPECT_EQ(page->Text_Profile->text(), "Climber");
    // The record's sex value is the index into the sprite array, so 1 selects the second sprite.
    // The local record further down gives entry 0.
    EXPECT_EQ(page->Image_Sex->sprite(), page->Image_SexImgSprite[1]);
    EXPECT_FALSE(Shown(&page->Image_IpAddress->object()));  // no region
    EXPECT_EQ(page->Text_Birthday->text(), "");
    EXPECT_EQ(page->Text_likes->text(), "1.5W");
    EXPECT_EQ(page->Text_followers_num->text(), "3");
    EXPECT_EQ(page->Text_fans_num->text(), "9999");
    EXPECT_TRUE(Shown(&page->Button_AddUserFollow->object()));
    EXPECT_EQ(page->Button_AddUserFollowTextInfo->text(), "关注");
    for (int i = 0; i < UserPageController::kTabCount; ++i)
        EXPECT_EQ(Shown(&page->UserVideoButtons[i]->object()), i == 0) << "tab " << i;

    auto local = config->m_localUserInfo();
    // The region is set before the page opens, because its picture is hidden for a record without
    // one, as on the other page above.
    local->ip_address = "上海";
    pages->OpenUserPage(local, true);
    UserPageController* mine = top();
    EXPECT_EQ(mine->Image_Sex->sprite(), mine->Image_SexImgSprite[0]);
    EXPECT_TRUE(Shown(&mine->Image_IpAddress->object()));
    EXPECT_EQ(mine->Text_IpAddress->text(), "上海");
    EXPECT_EQ(mine->Text_MetaId->text(), "");  // no meta_id in the record
    EXPECT_FALSE(Shown(&mine->Button_AddUserFollow->object()));
    for (int i = 0; i < UserPageController::kTabCount; ++i) EXPECT_TRUE(Shown(&mine->UserVideoButtons[i]->object()));

    // Init blanks the page.
    mine->Init();
    EXPECT_EQ(mine->Text_UserNickname->text(), "");
    EXPECT_EQ(mine->Text_likes->text(), "");
    // A blanked page falls back to sprite 0; the sex picture is not left without a sprite.
    EXPECT_EQ(mine->Image_Sex->sprite(), mine->Image_SexImgSprite[0]);
}

// Age is the number of days divided by 365 and rounded down, without regard to leap days. Text
// that is not wholly a number gives an empty age.
TEST(UserPageAge, WholeYearsOfDaysOver365) {
    using namespace std::chrono;
    // The days are converted to milliseconds, the unit the subtraction from GetTimestamp needs,
    // and the result becomes text because AgeText parses a string.
    const auto daysAgo = [](int days) {
        return std::to_string(VyrSpaceData::GetTimestamp() - duration_cast<milliseconds>(hours(24) * days).count());
    };
    // 9000 / 365 is 24.66 and gives 24; 364 days are still 0. 365 * 30 + 1 = 10951 days give 30,
    // although thirty calendar years last several days longer. "12x" must be refused as a whole,
    // not read as 12.
    const struct {
        std::string ts;
        std::string age;
    } cases[] = {
        {daysAgo(9000), "24"}, {daysAgo(364), "0"}, {daysAgo(365 * 30 + 1), "30"}, {"", ""}, {"abc", ""}, {"12x", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(UserPageController::AgeText(c.ts), c.age) << "'" << c.ts << "'";
}

// The page writes the refreshed counters into the very record it was opened with, which here is
// the configuration's. Every other field in the answer has to be ignored.
TEST_F(UserPageTest, CountersRefreshOnlyTheThreeCountersOfTheSharedRecord) {
    SignIn("1001", "Lin");
    // The answer also carries a new nickname and a set follow flag, so that the checks below would
    // notice if more than the counters were copied.
    users->queued["GetUserInfoById"] = {{1, UserJson("1001", "Renamed", 11, 12, 13, true)}};
    pages->OpenUserPage(config->m_localUserInfo(), true);
    UserPageController* page = top();
    EXPECT_TRUE(users->callsOf("GetUserInfoById").empty());  // waits 0.2 s first
    // The text is polled for a limited number of ticks, so a refresh that never arrives fails the
    // test instead of hanging it.
    ASSERT_TRUE(tickUntil([&] { return page->Text_likes->text() == "11"; }, 120));
    EXPECT_EQ(users->callsOf("GetUserInfoById"), std::vector<std::string>{"GetUserInfoById(1001)"});
    // This is read from the configuration and not from the page, which shows that the change
    // reached the shared record.
    const auto& record = config->m_localUserInfo();
    EXPECT_EQ(record->likes_num, 11);
    EXPECT_EQ(record->followers_num, 12);
    EXPECT_EQ(record->fans_num, 13);
    EXPECT_EQ(record->nickname, "Lin");
    EXPECT_FALSE(record->has_follow);
    EXPECT_EQ(page->Text_fans_num->text(), "13");
}

// Two kinds of failure are kept apart in the log: a request that fails in transport is an error,
// and an answer whose code reports a failure is a warning with the whole body. Neither touches the
// counters.
TEST_F(UserPageTest, FailedCounterRefreshKeepsThePage) {
    SignIn("1001", "Lin");
    users->queued["GetUserInfoById"] = {{3, std::nullopt}, {1, R"({"code":500,"message":"busy"})"}};
    auto b = User("2002");
    b->likes_num = 4;
    pages->OpenUserPage(b, false);
    // The second page covers the first, yet both refreshes are sent, so each page uses up one of
    // the two queued answers.
    pages->OpenUserPage(User("3003"), false);
    // Enough frames for the delay before each refresh to run out and for both answers to be
    // handled.
    frames(30);
    EXPECT_EQ(users->callsOf("GetUserInfoById").size(), 2u);
    EXPECT_EQ(b->likes_num, 4);
    // The exact list matters: a second entry would mean that the refused answer had also been
    // logged as an error.
    EXPECT_EQ(log.texts(LogLevel::Error), std::vector<std::string>{"UserPageController_Other：ProtocolError"});
    EXPECT_TRUE(log.contains(LogLevel::Error, "UserPageController_Other："));
    EXPECT_TRUE(log.contains(LogLevel::Warning, R"(UserPageController_Other：{"code":500,"message":"busy"})"));
}

// The press itself changes neither the record nor the button. Both wait for an answer with a
// positive result, and followPending blocks further presses until an answer of either kind has
// come.
TEST_F(UserPageTest, FollowChangesOnlyWhenTheServiceConfirms) {
    SignIn("1001", "Lin");
    // The first answer must not arrive within the press itself, so that the second press below
    // meets a request that is still pending.
    users->queued["AddUserFollow"] = {{1, R"({"code":200,"data":1,"result":true})", 5},
                                      {1, R"({"code":400,"result":false,"message":"no"})"}};
    auto b = User("2002");
    pages->OpenUserPage(b, false);
    UserPageController* page = top();
    engine::ui::Image* fill = dynamic_cast<engine::ui::Image*>(page->Button_AddUserFollow->targetGraphic());
    ASSERT_NE(fill, nullptr);
    // Opaque blue marks a user who is not followed. After a confirmed follow the fill is fully
    // transparent.
    EXPECT_EQ(fill->color(), glm::vec4(0, 0, 1, 1));

    page->Button_AddUserFollow->press();
    page->Button_AddUserFollow->press();  // pending: ignored
    // The second argument is the wanted state, the opposite of the current one: 1 asks to follow
    // and 0, further down, to unfollow. One entry for two presses shows that the second sent
    // nothing.
    EXPECT_EQ(users->callsOf("AddUserFollow"), std::vector<std::string>{"AddUserFollow(2002, 1)"});
    EXPECT_EQ(page->Button_AddUserFollowTextInfo->text(), "关注");
    EXPECT_TRUE(page->followPending());
    ASSERT_TRUE(tickUntil([&] { return !page->followPending(); }, 60));
    // The page keeps the caller's record, so the confirmed state can be read from b.
    EXPECT_TRUE(b->has_follow);
    EXPECT_EQ(page->Button_AddUserFollowTextInfo->text(), "已关注");
    EXPECT_EQ(fill->color(), glm::vec4(0, 0, 0, 0));

    // Unfollowing refused: the button stays as it is.
    page->Button_AddUserFollow->press();
    EXPECT_EQ(users->callsOf("AddUserFollow").back(), "AddUserFollow(2002, 0)");
    // The pending flag has to clear on a refusal too, otherwise the button would stay dead for the
    // next press.
    ASSERT_TRUE(tickUntil([&] { return !page->followPending(); }, 60));
    EXPECT_TRUE(b->has_follow);
    EXPECT_EQ(page->Button_AddUserFollowTextInfo->text(), "已关注");
    EXPECT_TRUE(log.contains(LogLevel::Warning,
                             R"(UserPageController_Other：{"code":400,"result":false,"message":"no"})"));

    // A transport failure changes nothing either, and a new press may follow.
    users->queued["AddUserFollow"] = {{2, std::nullopt}};
    page->Button_AddUserFollow->press();
    ASSERT_TRUE(tickUntil([&] { return !page->followPending(); }, 60));
    EXPECT_TRUE(b->has_follow);
    EXPECT_TRUE(log.contains(LogLevel::Error, "UserPageController_Other："));
}

// The page of another user opens without a sign-in, but a press on its follow button ends in a
// hint before any request is made.
TEST_F(UserPageTest, FollowWhileSignedOutOnlyHints) {
    // A configuration without a token.
    engine.destroyImmediate(&config->object());
    // The old configuration is gone and the token emptied before instance() is called, so the new
    // configuration starts signed out. The assertion below guards this precondition.
    app::AppSettings::Current().devToken = "";
    config = VyrSpaceConfig::instance();
    ASSERT_TRUE(config->m_localToken().empty());
    pages->OpenUserPage(User("2002"), false);
    top()->Button_AddUserFollow->press();
    tick();
    EXPECT_TRUE(users->callsOf("AddUserFollow").empty());
    EXPECT_EQ(hintText->text(), "Please Login !");
}

}  // namespace
}  // namespace vyrtest
