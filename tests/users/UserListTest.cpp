// The five lists of a user page and their tiles: which request each list
// sends, reloading on every tab selection, the tile's selector, counter line
// and review badge, and the likes list following the player's like changes.
#include <gtest/gtest.h>

#include "UserFixture.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiFactory.h"
#include "users/ContentVideosUser.h"
#include "users/PreVideoUser.h"

namespace vyrtest {
namespace {

using LumoraSpace::VideoInfoList;
using LumoraSpace::VideoInfoRef;

// The counts cover both ways the counter line prints: 12345 is shortened to "1.2W", while 345
// stays as it is.
VideoInfoRef Work(const std::string& id, bool isPublic = true, int approve = 1) {
    VideoInfoRef v = Video(id);
    v->is_public = isPublic;
    v->approve_status = approve;
    v->num_views = 12345;
    v->likes = 345;
    return v;
}

class UserListTest : public UserPageTest {
protected:
    // Signing in must come first, because the page is opened on the configuration's own user
    // record.
    UserPageController* OpenLocal() {
        SignIn("1001", "Lin");
        pages->OpenUserPage(config->m_localUserInfo(), true);
        return top();
    }
};

// Walks the tabs in index order, so the expected requests must stand in the same order as the
// lists.
TEST_F(UserListTest, EachListAsksForItsOwnPagesFromPageOne) {
    UserPageController* page = OpenLocal();
    const char* expected[] = {"GetUserVideos(page 1, size 6)", "GetMyPrivateVideos(page 1, size 6)",
                              "GetUserCollectHistory(page 1, size 6)", "GetUserLikeHistory(page 1, size 6)",
                              "GetUserBrowseHistory(page 1, size 6)"};
    for (int tab = 0; tab < UserPageController::kTabCount; ++tab) {
        // Empties the record of calls, so that calls.front() below is the first request after this
        // tab was pressed.
        users->take();
        page->UserVideoButtons[tab]->press();
        EXPECT_EQ(int(page->curEnumUserVideoType), tab);
        // Checks all the lists on each pass, so a list left showing or a button left in the accent
        // colour from the previous tab is caught too.
        for (int i = 0; i < UserPageController::kTabCount; ++i) {
            EXPECT_EQ(page->ContentVideosUsers[i]->isShowing(), i == tab) << "tab " << tab << " list " << i;
            glm::vec4 color = page->UserVideoButtons[i]->object().getComponentInChildren<engine::ui::Text>()->color();
            EXPECT_EQ(color, i == tab ? engine::ui::Theme{}.accent : glm::vec4(1, 1, 1, 1));
        }
        ASSERT_TRUE(tickUntil([&] { return !users->callsOf(expected[tab]).empty(); }, 200)) << expected[tab];
        EXPECT_EQ(users->calls.front(), expected[tab]);
    }

    // Another user's page asks only for that user's works.
    users->take();
    // This page belongs to someone else, so its works are requested by user id and not through the
    // signed-in user's own list.
    pages->OpenUserPage(User("2002"), false);
    UserPageController* other = top();
    ASSERT_TRUE(tickUntil([&] { return !users->callsOf("GetUserVideosByUserId").empty(); }, 200));
    EXPECT_EQ(users->callsOf("GetUserVideosByUserId").front(), "GetUserVideosByUserId(2002, page 1, size 6)");
    other->OnClickUserVideoButtons(3);  // hidden there; nothing to fetch
    users->take();
    frames(120);
    // Refreshing the user's record is still allowed: either nothing was sent, or every call was
    // GetUserInfoById.
    EXPECT_TRUE(users->calls.empty() || users->callsOf("GetUserInfoById").size() == users->calls.size());
}

// The first reply holds six videos, a full page, so the list goes on to page 2. The second adds
// one, which makes the seven tiles waited for.
TEST_F(UserListTest, SelectingTheLikesTabAgainReloadsFromPageOne) {
    users->queued["GetUserLikeHistory"] = {
        {1, VideoPage({Work("a"), Work("b"), Work("c"), Work("d"), Work("e"), Work("f")})},
        {1, VideoPage({Work("g")})}};
    UserPageController* page = OpenLocal();
    page->OnClickUserVideoButtons(3);
    ASSERT_TRUE(tickUntilTiles(page, 3, 7));
    ContentVideosUser* likes = page->ContentVideosUsers[3].get();
    EXPECT_EQ(users->callsOf("GetUserLikeHistory"),
              (std::vector<std::string>{"GetUserLikeHistory(page 1, size 6)", "GetUserLikeHistory(page 2, size 6)"}));
    EXPECT_EQ(tiles(page, 3).front()->m_PreVideo.videoTag, "user_Likes");

    users->take();
    page->OnClickUserVideoButtons(3);
    // No frame has run since the click, so the old tiles and the page index must be reset within
    // the click itself.
    EXPECT_TRUE(likes->ListContentObj.empty());
    EXPECT_EQ(likes->currentPageIndex(), 1);
    ASSERT_TRUE(tickUntil([&] { return !users->callsOf("GetUserLikeHistory").empty(); }, 200));
    EXPECT_EQ(users->callsOf("GetUserLikeHistory").front(), "GetUserLikeHistory(page 1, size 6)");
}

// Closing and reopening must reuse the same controller, which is how the chosen tab survives,
// while the list's content is requested afresh.
TEST_F(UserListTest, TheLocalPageKeepsItsTabAndReloadsItOnEveryOpening) {
    UserPageController* page = OpenLocal();
    page->OnClickUserVideoButtons(2);
    ASSERT_TRUE(tickUntil([&] { return !users->callsOf("GetUserCollectHistory").empty(); }, 200));
    page->Button_Back->press();
    users->take();

    pages->OpenUserPage(config->m_localUserInfo(), true);
    EXPECT_EQ(top(), page);
    EXPECT_EQ(page->curEnumUserVideoType, LumoraSpace::EnumPageTypeUser::Collect);
    EXPECT_TRUE(page->ContentVideosUsers[2]->isShowing());
    ASSERT_TRUE(tickUntil([&] { return !users->callsOf("GetUserCollectHistory").empty(); }, 200));
    EXPECT_EQ(users->callsOf("GetUserCollectHistory").front(), "GetUserCollectHistory(page 1, size 6)");
    // The kept tab alone reloads; falling back to the first tab would show up here as a request
    // for works.
    EXPECT_TRUE(users->callsOf("GetUserVideos").empty());
}

// Covers two kinds of failure: a request that fails with no body, and one that arrives with code
// 401 inside. Neither may move the list past page 1. With the queue used up, the third request
// gets the standing empty page.
TEST_F(UserListTest, FailedListRequestsAreLoggedAndDoNotAdvance) {
    users->queued["GetUserVideos"] = {{2, std::nullopt}, {1, R"({"code":401,"message":"token"})"}};
    UserPageController* page = OpenLocal();
    ContentVideosUser* works = page->ContentVideosUsers[0].get();
    // The limit has to outlast the pauses the list makes after each of the two failures.
    ASSERT_TRUE(tickUntil([&] { return users->callsOf("GetUserVideos").size() >= 3; }, 400));
    EXPECT_EQ(users->callsOf("GetUserVideos"), std::vector<std::string>(3, "GetUserVideos(page 1, size 6)"));
    // A connection failure is logged as an error, a refusal in the body as a warning with the
    // whole body. The colon after the object's name is the full-width one, so an ASCII colon would
    // not match.
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "ContentVideosUser_0：ConnectionError"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, R"(ContentVideosUser_0：{"code":401,"message":"token"})"));
    EXPECT_EQ(works->currentPageIndex(), 1);
    frames(30);
    EXPECT_TRUE(works->pageEnd());  // the third answer was empty
    EXPECT_TRUE(works->Text_Empty->object().activeInHierarchy());
    // A list with tiles says nothing of the kind.
    users->queued["GetUserVideos"] = {{1, VideoPage({Work("a")})}};
    // Selecting the tab again restarts a list that had already reached its end; without that the
    // newly queued video would not be requested.
    page->OnClickUserVideoButtons(0);
    ASSERT_TRUE(tickUntilTiles(page, 0, 1));
    frames(2);
    // activeSelf shows that the label itself was switched off, not just hidden by an inactive
    // parent.
    EXPECT_FALSE(works->Text_Empty->object().activeSelf());
}

// One row of the tile table. The dropdown value is compared only when dropdown is true, and icon
// and badgeText only when badge is true, so rows without them hold fillers. The name becomes part
// of the test's name and must be unique, made of letters, digits or underscores.
struct TileCase {
    const char* name;
    const char* tag;
    bool isPublic;
    int approve;
    bool dropdown;
    int dropdownValue;
    bool counters;
    bool badge;
    bool icon;
    const char* badgeText;
};

class TileTable : public UserPageTest, public ::testing::WithParamInterface<TileCase> {};

// Builds a lone tile from its template, with no page or list around it, so the outcome depends on
// the tag and the record alone.
TEST_P(TileTable, SelectorCounterLineAndBadge) {
    const TileCase& c = GetParam();
    engine::SceneObject* object = engine.resources().instantiate("Prefabs/UserPage/PreVideoUser", nullptr);
    auto* tile = object->getComponent<PreVideoUser>();
    ASSERT_NE(tile, nullptr);
    tile->SetVideoInfo(PreVideo{c.tag, 0, Work("w", c.isPublic, c.approve)});
    EXPECT_EQ(Shown(&tile->Dropdown_Public->object()), c.dropdown);
    if (c.dropdown) {
        // The value is an index into the options below: 0 is public, 1 is private.
        EXPECT_EQ(tile->Dropdown_Public->value(), c.dropdownValue);
        EXPECT_EQ(tile->Dropdown_Public->options(), (std::vector<std::string>{"公开", "私密"}));
    }
    EXPECT_EQ(Shown(&tile->Image_VideoInfo->object()), c.counters);
    // The line shortens 12345 to units of ten thousand with one decimal, 1.2W. Where counters are
    // hidden the text must be empty as well.
    EXPECT_EQ(tile->Text_VideoInfo->text(), c.counters ? "播放：1.2W      点赞：345" : "");
    EXPECT_EQ(Shown(&tile->Image_approve->object()), c.badge);
    if (c.badge) {
        EXPECT_EQ(Shown(&tile->Image_approveIcon->object()), c.icon);
        EXPECT_EQ(tile->Text_approveInfo->text(), c.badgeText);
    }
    // Without a record: no badge, no counters.
    tile->Init();
    EXPECT_FALSE(Shown(&tile->Image_approve->object()));
    EXPECT_EQ(tile->Text_VideoInfo->text(), "");
    EXPECT_EQ(tile->Button_PlayVideo->transition(), engine::ui::Transition::None);
}

// Rows differ by tag first. The selector belongs to the user's own works and private list, and the
// badge to user_Works alone: status 0 shows it without an icon, 2 with one, 1 and 7 not at all.
// InPrivateList and Liked carry statuses 0 and 2 to show that other tags ignore them.
INSTANTIATE_TEST_SUITE_P(
    Tiles, TileTable,
    ::testing::Values(TileCase{"PrivateWork", "user_Works", false, 1, true, 1, true, false, false, ""},
                      TileCase{"PublicWork", "user_Works", true, 1, true, 0, true, false, false, ""},
                      TileCase{"Unreviewed", "user_Works", true, 0, true, 0, true, true, false, "未审核"},
                      TileCase{"Rejected", "user_Works", false, 2, true, 1, true, true, true, "审核不通过"},
                      TileCase{"OtherApproval", "user_Works", true, 7, true, 0, true, false, false, ""},
                      TileCase{"InPrivateList", "user_Privacy", false, 0, true, 1, false, false, false, ""},
                      TileCase{"OtherUsersWork", "otherUser_Works", true, 0, false, 0, true, false, false, ""},
                      TileCase{"Liked", "user_Likes", true, 2, false, 0, true, false, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserListTest, MakingAPrivateVideoPublicHidesItsTileAtOnce) {
    users->queued["GetMyPrivateVideos"] = {{1, VideoPage({Work("p1", false), Work("p2", false)})}};
    UserPageController* page = OpenLocal();
    page->OnClickUserVideoButtons(1);
    ASSERT_TRUE(tickUntilTiles(page, 1, 2));
    users->take();
    PreVideoUser* p1 = tiles(page, 1)[0];
    // Programmatic updates send nothing.
    p1->RefreshUI();
    frames(3);
    EXPECT_TRUE(users->callsOf("SetVideoPublic").empty());

    // Index 0 is the public option, so this acts as the user's choice and sends SetVideoPublic
    // with true.
    p1->Dropdown_Public->setValue(0);
    // Checked before another frame runs: the tile hides on the choice, without waiting for the
    // reply.
    EXPECT_FALSE(p1->object().activeSelf());
    frames(3);
    EXPECT_EQ(users->callsOf("SetVideoPublic"), std::vector<std::string>{"SetVideoPublic(p1, true)"});
    EXPECT_EQ(tiles(page, 1).size(), 2u);  // still listed, not reloaded
    EXPECT_TRUE(users->callsOf("GetMyPrivateVideos").empty());
}

// Only l2 starts out liked, and it sits in the middle, so its later move to the front is visible.
TEST_F(UserListTest, UnlikingInThePlayerHidesTheTileInTheLikesList) {
    VideoInfoRef liked = Work("l2");
    liked->is_like = true;
    users->queued["GetUserLikeHistory"] = {{1, VideoPage({Work("l1"), liked, Work("l3")})}};
    UserPageController* page = OpenLocal();
    page->OnClickUserVideoButtons(3);
    ASSERT_TRUE(tickUntilTiles(page, 3, 3));
    PreVideoUser* tile = tiles(page, 3)[1];
    // Holds the shared record itself, not a copy, so changes made through the player can be seen
    // here.
    VideoInfoRef record = tile->m_PreVideo.videoInfo;
    ASSERT_EQ(record->id, "l2");

    // The tile opens a feed on the list's own record.
    tile->OnClickButtonPlayVideo();
    ASSERT_NE(feed(), nullptr);
    script(feed());
    tick();
    // Compares pointers. The tile and the player must share one record, or a like changed in the
    // player would not reach the list.
    ASSERT_EQ(feed()->LockVyrSpacePlayer->m_VideoInfo, record);
    feed()->LockVyrSpacePlayer->SetVideoLike(false);
    // The flag changes some frames after the call, so the tile is examined only once the record
    // has changed.
    ASSERT_TRUE(tickUntil([&] { return !record->is_like; }, 60));
    EXPECT_FALSE(tile->object().activeSelf());

    // Liking it again brings it back, at the top of the grid.
    feed()->LockVyrSpacePlayer->SetVideoLike(true);
    ASSERT_TRUE(tickUntil([&] { return record->is_like; }, 60));
    EXPECT_TRUE(tile->object().activeSelf());
    // The tile was at index 1 before it was hidden; it returns at index 0, ahead of l1.
    EXPECT_EQ(tiles(page, 3).front(), tile);
}

}  // namespace
}  // namespace vyrtest
