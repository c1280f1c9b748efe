// A user page against the substitute service over TLS on loopback: the
// signed-in user's counters and works, and following another user.
#include <gtest/gtest.h>

#include "app/AnimLoading.h"
#include "browse/VyrVideoUIManager.h"
#include "engine/ui/Canvas.h"
#include "scenes/AppScenes.h"
#include "scenes/UserPageScene.h"
#include "service/VyrTouch.h"
#include "scenes/SceneLayout.h"
#include "support/ContentNetFixture.h"
#include "users/ContentVideosUser.h"
#include "users/PreVideoUser.h"
#include "users/UserPageController.h"
#include "users/UserPageManager.h"

namespace vyrtest {
namespace {

// Runs the pages against the service behind sim, with the real client in place of scripted
// replies. Waits therefore use tickUntilReal, as answers take real time.
class UserPageNet : public ContentNetTest {
protected:
    // The base set-up goes first. The token and the extra CA file must be set before any request:
    // without that file the client has no reason to accept the certificate sim presents over TLS.
    // Templates come before the pages built from them.
    void SetUp() override {
        ContentNetTest::SetUp();
        app::AppSettings::Current().devToken = kDevToken;
        engine::net::HttpClient::shared().setExtraCaFile(sim->caFile());
        VyrTouch::GlobalBack.clear();
        AnimLoading::RegisterTemplate(engine);
        scenes::RegisterUserPageTemplates(engine);
        scenes::AddUserPages(engine);
    }
    // The back list is static, so it is emptied here to keep this test's buttons from reaching the
    // next one.
    void TearDown() override {
        VyrTouch::GlobalBack.clear();
        ContentNetTest::TearDown();
    }
};

TEST_F(UserPageNet, OpensTheSignedInUsersPageWithCountersAndWorks) {
    VyrSpaceConfig* config = VyrSpaceConfig::instance();
    // Fetches the user's record first and feeds the reply to the configuration by hand, standing
    // in for the poll that would otherwise sign the user in.
    auto me = Run([&](auto cb) { return LumoraSpace::VyrVideoAPI::IEGetUserInfo(config->m_localToken(), cb); });
    ASSERT_EQ(me->code, 1);
    config->HandleUserInfoReply(me->code, me->text);
    ASSERT_TRUE(config->m_localUserInfo());
    const auto& record = config->m_localUserInfo();
    // With the counters zeroed, the values expected below can come only from the page's own
    // refresh.
    record->likes_num = record->followers_num = record->fans_num = 0;  // stale until the page refreshes them

    UserPageManager* pages = UserPageManager::instance();
    pages->OpenUserPage(record, true);
    UserPageController* page = pages->localUserPage->getComponent<UserPageController>();
    ASSERT_NE(page, nullptr);
    ContentVideosUser* works = page->ContentVideosUsers[0].get();
    // Counters and works arrive in separate replies in no fixed order, so both are awaited.
    // Needing at least four works also keeps the four-element range and the indexes below within
    // bounds.
    ASSERT_TRUE(tickUntilReal([&] { return page->Text_likes->text() == "5230" && works->ListContentObj.size() >= 4; },
                              20));
    EXPECT_EQ(page->Text_UserNickname->text(), "林晓");
    EXPECT_EQ(page->Text_followers_num->text(), "1");
    EXPECT_EQ(page->Text_fans_num->text(), "2");
    EXPECT_EQ(record->likes_num, 5230);  // the configuration's record is the page's

    // Newest first; the drafts carry their review state.
    std::vector<std::string> ids;
    for (auto& t : works->ListContentObj) ids.push_back(t->m_PreVideo.videoInfo->id);
    EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 4),
              (std::vector<std::string>{"v0001", "pv01", "iv01", "pv02"}));
    // Positions follow the ids just checked: 0 is v0001, 1 is pv01 and 3 is pv02.
    PreVideoUser* published = works->ListContentObj[0].get();
    EXPECT_EQ(published->Dropdown_Public->value(), 0);
    EXPECT_FALSE(published->Image_approve->object().activeInHierarchy());
    PreVideoUser* unreviewed = works->ListContentObj[1].get();
    EXPECT_EQ(unreviewed->m_PreVideo.videoTag, "user_Works");
    // Value 1 is the private option; the draft is private and still shows its badge, but without
    // the icon that marks a rejected one.
    EXPECT_EQ(unreviewed->Dropdown_Public->value(), 1);
    EXPECT_TRUE(unreviewed->Image_approve->object().activeInHierarchy());
    EXPECT_FALSE(unreviewed->Image_approveIcon->object().activeInHierarchy());
    PreVideoUser* rejected = works->ListContentObj[3].get();
    EXPECT_TRUE(rejected->Image_approveIcon->object().activeInHierarchy());

    // Follow another user and stop again; each change shows once confirmed.
    auto other = std::make_shared<LumoraSpace::DataUserInfo>();
    // Just the id is filled in. The page keeps this same record, so has_follow can be watched on
    // it directly.
    other->id = "1004";
    pages->OpenUserPage(other, false);
    UserPageController* theirs = pages->lockUserPage()->getComponent<UserPageController>();
    // The other user gets a page of their own; the local page is not reused.
    ASSERT_NE(theirs, page);
    theirs->Button_AddUserFollow->press();
    ASSERT_TRUE(tickUntilReal([&] { return other->has_follow; }, 15));
    EXPECT_EQ(theirs->Button_AddUserFollowTextInfo->text(), "已关注");
    theirs->Button_AddUserFollow->press();
    // Waits for the flag to fall and for the follow request to be finished, so the label is read
    // in its settled state.
    ASSERT_TRUE(tickUntilReal([&] { return !other->has_follow && !theirs->followPending(); }, 15));
    EXPECT_EQ(theirs->Button_AddUserFollowTextInfo->text(), "关注");
}

// Starts from the real main scene and presses its button, so opening, drawing order and back
// handling are tested together.
TEST_F(UserPageNet, MainScreensUserButtonOpensTheLocalPageOverTheMainScreen) {
    VyrSpaceConfig* config = VyrSpaceConfig::instance();
    auto me = Run([&](auto cb) { return LumoraSpace::VyrVideoAPI::IEGetUserInfo(config->m_localToken(), cb); });
    config->HandleUserInfoReply(me->code, me->text);
    ASSERT_TRUE(config->userIsLogin);
    // The scenes must be registered before loadScene can find one by name.
    scenes::RegisterAppScenes(engine);
    ASSERT_TRUE(engine.scenes().loadScene("VyrSpace"));
    frames(2);
    VyrVideoUIManager* ui = VyrVideoUIManager::instance();
    ASSERT_TRUE(ui && ui->Button_LocalUser->object().activeInHierarchy());

    ui->Button_LocalUser->press();
    UserPageManager* pages = UserPageManager::instance();
    // No frame runs between the press and this check, so the page must exist as soon as the press
    // returns.
    ASSERT_NE(pages->localUserPage.get(), nullptr);
    auto* page = pages->localUserPage->getComponent<UserPageController>();
    // The same record object, not an equal copy, so later counter updates reach both.
    EXPECT_EQ(page->m_UserInfo, config->m_localUserInfo());
    auto* canvas = pages->localUserPage->getComponentInParent<engine::ui::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->sortingOrder(), scenes::kUserPagesSortingOrder);
    // User pages must cover the main screen yet stay below the feed, since a tile on a page opens
    // a feed over it.
    EXPECT_GT(canvas->sortingOrder(), scenes::kMainScreenSortingOrder);
    EXPECT_LT(canvas->sortingOrder(), scenes::kFeedSortingOrder);
    // Opening the page adds exactly one entry; with none, back() below would be called on an empty
    // list.
    ASSERT_EQ(VyrTouch::GlobalBack.size(), 1u);

    // BACK presses the page's button: the page hides, the main screen stays.
    VyrTouch::GlobalBack.back()->press();
    EXPECT_FALSE(page->UserPage->activeInHierarchy());
    // Closing must also take the page's entry out, or the next back would press the button of a
    // hidden page.
    EXPECT_TRUE(VyrTouch::GlobalBack.empty());
}

}  // namespace
}  // namespace vyrtest
