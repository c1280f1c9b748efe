// The main screen as the "VyrSpace" scene builds it, against the substitute
// service: start-up selection, the marker, BACK and HOME, the follow button
// when signed out, the edition's recommend tabs and a tile press.
#include <gtest/gtest.h>

#include "BrowseSimFixture.h"
#include "app/GameHintManager.h"
#include "browse/ContentVideosHomePage.h"
#include "browse/ContentVideosLivePage.h"
#include "browse/ContentVideosRecommendPage.h"
#include "browse/ContentVideosSearchPage.h"
#include "browse/VyrVideoUIManager.h"
#include "feed/VyrSpacePlayerManager.h"
#include "feed/VyrSpacePlayerSlideCtrl.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "service/VyrTouch.h"

namespace {

using LumoraSpace::EnumPageType;

class MainScreen : public vyrtest::BrowseSimTest {
protected:
    VyrVideoUIManager* ui = nullptr;

    void open(app::Edition edition = app::Edition::China) {
        app::AppSettings::Current().edition = edition;
        // The fixture's configuration outlives the scene's copy, which would set this.
        VyrSpaceConfig::instance()->m_VyrServerType = static_cast<VyrServerType>(edition);
        scenes::RegisterAppScenes(engine);
        ASSERT_TRUE(engine.scenes().loadScene("VyrSpace"));
        frames(2);  // the scene builds the main UI root in its first frame, which starts in the next
        ui = VyrVideoUIManager::instance();
        ASSERT_TRUE(ui);
        ASSERT_EQ(engine.activeScene().name(), "VyrSpace");
    }
    template <typename T>
    T* page() {
        auto found = engine.findObjectsOfType<T>(true);
        return found.empty() ? nullptr : found.front();
    }
    void TearDown() override {
        VyrTouch::GlobalBack.clear();
        BrowseSimTest::TearDown();
    }
};

TEST_F(MainScreen, StartsOnTheHomePageWithTheMarkerGlidingToIt) {
    open();
    EXPECT_EQ(ui->m_EnumPageType, EnumPageType::HomePage);
    auto* home = page<ContentVideosHomePage>();
    auto* recommend = page<ContentVideosRecommendPage>();
    ASSERT_TRUE(home && recommend);
    EXPECT_TRUE(home->isShowing());
    EXPECT_FALSE(recommend->isShowing());
    ASSERT_TRUE(page<ContentVideosLivePage>());
    EXPECT_FALSE(page<ContentVideosLivePage>()->Panel_LivePage->activeSelf());
    EXPECT_FALSE(ui->Panel_Quit->activeSelf());
    EXPECT_FALSE(ui->Button_LocalUser->object().activeSelf()) << "nobody is signed in";

    // Select recommend: the marker's distance shrinks every frame, never past it.
    ui->MainButtons[1]->press();
    EXPECT_TRUE(recommend->isShowing());
    EXPECT_FALSE(home->isShowing());
    glm::vec3 target = ui->MainButtons[1]->transform().position();
    float last = glm::length(ui->RawImage_MainButtonSelect->transform().position() - target);
    ASSERT_GT(last, 1.0f);
    const float start = last;
    for (int i = 0; i < 60; ++i) {
        tick();
        float d = glm::length(ui->RawImage_MainButtonSelect->transform().position() - target);
        EXPECT_LT(d, last);
        last = d;
    }
    EXPECT_LT(last, start * 0.001f);

    // A screen-opening button flashes but keeps the page and the marker.
    ui->MainButtons[2]->press();
    EXPECT_EQ(ui->m_EnumPageType, EnumPageType::RecommendPage);
    EXPECT_TRUE(log.contains("BrowseRoutes.OpenPlayerView==>ShortVideos (no video)"));
}

TEST_F(MainScreen, HomeTilesArriveAndAPressOpensThePlayerWithTheirTag) {
    open();
    auto* home = page<ContentVideosHomePage>();
    ASSERT_TRUE(tickUntilReal([&] { return home->ListContentObj.size() >= 6; }, 20));
    PreVideoHomePage* first = home->ListContentObj[0].get();
    EXPECT_EQ(first->m_PreVideo.videoTag, "HomePage_all");
    ASSERT_TRUE(first->m_PreVideo.videoInfo);
    first->Button_PlayVideo->press();
    EXPECT_TRUE(log.contains("BrowseRoutes.OpenPlayerView==>HomePage_all " + first->m_PreVideo.videoInfo->id));
    // The main scene's player manager opens the feed over the screen; its back button closes it.
    ASSERT_TRUE(VyrSpacePlayerManager::instance());
    VyrSpacePlayerSlideCtrl* feed = VyrSpacePlayerManager::instance()->lockPlayer.get();
    ASSERT_TRUE(feed);
    ASSERT_FALSE(feed->playList.empty());
    EXPECT_EQ(feed->playList[0]->id, first->m_PreVideo.videoInfo->id);
    feed->Button_Back->press();
    ASSERT_TRUE(tickUntil([&] { return !VyrSpacePlayerManager::instance()->lockPlayer; }, 120));

    // Another sub-tab restarts the list from page 1 with its own tag.
    home->ButtonsPageChildSwitch[1]->press();
    EXPECT_TRUE(home->ListContentObj.empty());
    EXPECT_EQ(home->PageChildIndex, 1);
    ASSERT_TRUE(tickUntilReal([&] { return !home->ListContentObj.empty(); }, 20));
    EXPECT_EQ(home->ListContentObj[0]->m_PreVideo.videoTag, "HomePage_2d");
}

TEST_F(MainScreen, BackClearsTheSearchFirstThenAsksToQuit) {
    open();
    auto* search = page<ContentVideosSearchPage>();
    ui->InputField_Search->setText("hotpot");
    EXPECT_TRUE(search->isShowing());
    EXPECT_EQ(search->SearchBoxKey, "hotpot");

    ui->OnBACK();
    EXPECT_EQ(ui->InputField_Search->text(), "");
    EXPECT_FALSE(search->isShowing());
    EXPECT_EQ(search->SearchBoxKey, "");
    EXPECT_FALSE(ui->Panel_Quit->activeSelf());

    ui->OnBACK();
    EXPECT_TRUE(ui->Panel_Quit->activeSelf());
    ui->Button_QuitCancel->press();
    EXPECT_FALSE(ui->Panel_Quit->activeSelf());

    // With a page on the back-button stack this screen leaves BACK alone.
    VyrTouch::GlobalBack.push_back(ui->Button_Msgs);
    ui->OnBACK();
    EXPECT_FALSE(ui->Panel_Quit->activeSelf());
    VyrTouch::GlobalBack.clear();

    ui->OnBACK();
    ui->Button_QuitConfirm->press();
    EXPECT_TRUE(log.contains("VyrVideoUIManager==>确认退出!"));
    EXPECT_TRUE(engine.quitRequested());
}

TEST_F(MainScreen, HomeReloadsTheMainSceneAroundTheSameScreen) {
    open();
    engine::Ref<VyrVideoUIManager> before(ui);
    engine::Ref<engine::render::Camera> camera(engine::render::Camera::main(engine));
    ui->InputField_Search->setText("hotpot");
    ui->OnHOME();
    ASSERT_TRUE(tickUntil([&] { return !camera && engine.activeScene().name() == "VyrSpace"; }, 1200));
    frames(2);
    EXPECT_EQ(VyrVideoUIManager::instance(), before.get()) << "the main UI root is built once per run";
    EXPECT_EQ(ui->InputField_Search->text(), "hotpot");
}

TEST_F(MainScreen, FollowWhileSignedOutOnlyHintsToSignIn) {
    open();
    ui->MainButtons[3]->press();
    EXPECT_EQ(GameHintManager::instance()->Text_HintInfo->text(), "Please Login !");
    EXPECT_FALSE(log.contains("FollowUserVideos"));

    // Signing in shows the avatar within a frame; it opens the local page and
    // the follow button now opens the follow feed.
    VyrSpaceConfig::instance()->userIsLogin = true;
    tick();
    EXPECT_TRUE(ui->Button_LocalUser->object().activeSelf());
    EXPECT_TRUE(log.contains("VyrVideoUIManager==>刷新本地用户头像："));
    ui->Button_LocalUser->press();
    EXPECT_TRUE(log.contains("BrowseRoutes.OpenUserPage==>"));
    EXPECT_TRUE(log.contains(" local"));
    ui->MainButtons[3]->press();
    EXPECT_TRUE(log.contains("BrowseRoutes.OpenPlayerView==>FollowUserVideos (no video)"));

    VyrSpaceConfig::instance()->userIsLogin = false;
    tick();
    EXPECT_FALSE(ui->Button_LocalUser->object().activeSelf());
}

TEST_F(MainScreen, OverseasEditionOffersFourRecommendTabs) {
    open(app::Edition::Overseas);
    auto* recommend = page<ContentVideosRecommendPage>();
    std::vector<int> shown;
    for (size_t i = 0; i < recommend->ButtonsPageChildSwitch.size(); ++i)
        if (recommend->ButtonsPageChildSwitch[i]->object().activeSelf()) shown.push_back(int(i));
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 5, 6}));
}

}  // namespace
