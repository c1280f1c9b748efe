// Each error state as the user sees it: the main screen with the service
// unreachable, a search without results, a failed film look-up, a feed
// whose list cannot be had, a story whose next choices cannot be had. Each
// shows its card with the language table's text, and its retry reaches the
// service (a request recorded by the substitute service, first failing,
// then answered).
#include <gtest/gtest.h>

#include "app/AppSettings.h"
#include "app/SceneTransferStation.h"
#include "browse/ContentVideosHomePage.h"
#include "browse/ContentVideosSearchPage.h"
#include "browse/VyrVideoUIManager.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/media/ScriptedBackend.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "feed/FeedListState.h"
#include "feed/VyrSpacePlayerManager.h"
#include "feed/VyrSpacePlayerSlideCtrl.h"
#include "players/FilmPlayer.h"
#include "players/VyrInteractivePlayer.h"
#include "scenes/AppScenes.h"
#include "scenes/FilmScene.h"
#include "scenes/InteractiveScene.h"
#include "scenes/PersistentShell.h"
#include "service/VyrTouch.h"
#include "states_gl/StatesGL.h"

namespace statesgl {
namespace {

// Fixture for the failure tests. A test switches on a failure by endpoint name in the substitute
// service, or points the client at a dead address, then opens a screen, waits for its card, clears
// the failure and presses the retry button. Much of what the tests set outlives the engine, so
// TearDown puts it back even when an ASSERT ended the test halfway.
class ErrorStatesGL : public StatesGLTest {
protected:
    // Least number of changed pixels that counts as new content on the screen: about 2 % of the
    // 1280 x 720 window's 921600, well above what small text changes make.
    static constexpr int kTilePixels = 20000;
    void TearDown() override {
        // gtest runs TearDown after a skipped SetUp as well, so sim may not be taken for granted
        // here.
        if (sim) {
            sim->setFailure("QueryVideos=none");
            sim->setFailure("VodGetPlayInfoRequest=none");
            sim->setFailure("GetVideoPlotById=none");
        }
        // These three are static and would reach the next test: a start instruction left behind
        // would open a feed as soon as the main screen is loaded.
        app::AppSettings::Current().startInstruction.clear();
        VyrTouch::GlobalBack.clear();
        app::SceneTransferStation<LumoraSpace::DataVideoInfo>::transferData = nullptr;
        StatesGLTest::TearDown();
    }
    // Loading the scene already sends requests, so a failure meant for the first of them has to be
    // set before this call. A failed ASSERT in here ends only this helper, not the calling test.
    void openMain() {
        VyrSpaceConfig::instance()->m_VyrServerType = VyrServerType::china;
        scenes::RegisterAppScenes(engine);
        ASSERT_TRUE(engine.scenes().loadScene("VyrSpace"));
        frames(2);
        ASSERT_TRUE(VyrVideoUIManager::instance());
    }
    template <typename T>
    T* page() {
        auto found = engine.findObjectsOfType<T>(true);
        return found.empty() ? nullptr : found.front();
    }
    // Counts the requests recorded from index since on whose target contains endpoint. It is a
    // substring match, so a longer piece such as "GetVideoPlotById/p100" narrows the count to one
    // plot.
    size_t recorded(const std::string& endpoint, size_t since) {
        size_t n = 0;
        for (const auto& r : sim->recordsSince(since)) n += r.target.find(endpoint) != std::string::npos;
        return n;
    }
    // Ticks until the view reaches the state and gives false when the time runs out. A state that
    // comes and goes between two ticks is missed, so wait only for states that last.
    bool untilState(ListStateView* v, ListStateView::State s, double seconds = 15) {
        return tickUntilReal([&] { return v->state() == s; }, seconds);
    }
};

TEST_F(ErrorStatesGL, UnreachableServiceOnTheMainScreen) {
    VyrSpaceConfig* config = VyrSpaceConfig::instance();
    const std::string service = sim->url();
    // Has to come before openMain, because the home page asks for its videos while the scene
    // loads; the working address is kept in service for the retry.
    config->m_DataLumoraHelper.vyrServerAPI = "https://127.0.0.1:9/";  // nothing listens there
    openMain();
    auto* home = page<ContentVideosHomePage>();
    ASSERT_TRUE(home && home->stateView);
    ListStateView* view = home->stateView.get();
    ASSERT_TRUE(untilState(view, ListStateView::State::Failed));
    // Code -1 does not tell the kind of failure, as the film and story tests get -1 for HTTP 502
    // and 500 too. The second line, from the request itself, is what proves that the connection
    // failed.
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "ContentVideosHomePage：Code:-1"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "GetVideosByTypeAndFormat: could not connect"));
    ExpectCardDrawn(view, "unreachable");
    ExpectTitleIsTheTablesText(view, ListStateView::kUnreachable, "", "unreachable");

    // The service comes back; the button asks at once and the grid fills.
    config->m_DataLumoraHelper.vyrServerAPI = service;
    // The mark is taken before the press, so requests from the failed phase or from opening the
    // screen are not counted as the retry.
    const size_t mark = sim->recordCount();
    view->Button_Retry->press();
    ASSERT_TRUE(tickUntilReal([&] { return recorded("GetVideosByTypeAndFormat", mark) > 0; }, 5))
        << "reaches the service";
    // A recorded request is not yet an answer handled by the page, so the filled list is waited
    // for separately.
    ASSERT_TRUE(tickUntilReal([&] { return !home->ListContentObj.empty(); }, 15));
    frames(2);
    EXPECT_EQ(view->state(), ListStateView::State::Hidden);
    // Taken when the card is already hidden but the tiles have hardly begun to grow. The
    // difference to the picture 90 frames later therefore comes from the tiles and not from the
    // card going away.
    Picture recovered = shot("unreachable-recovered");
    frames(90);  // the first tiles grow in
    Picture tiles = shot("unreachable-tiles");
    EXPECT_GT(tiles.differing(recovered), kTilePixels) << "tiles where the card was";
}

TEST_F(ErrorStatesGL, SearchWithoutResults) {
    openMain();
    auto* search = page<ContentVideosSearchPage>();
    ASSERT_TRUE(search && search->stateView);
    ListStateView* view = search->stateView.get();
    ASSERT_TRUE(sim->setFailure("QueryVideos=500"));
    const std::string key = "qqzzxx";
    // Setting the text is enough to start the search; no button is pressed.
    VyrVideoUIManager::instance()->InputField_Search->setText(key);
    ASSERT_TRUE(untilState(view, ListStateView::State::Failed));
    ExpectTitleIsTheTablesText(view, ListStateView::kServiceError, "", "search-failed");
    EXPECT_NE(view->Text_Detail->text().find("500"), std::string::npos) << view->Text_Detail->text();

    // The service now answers the same key properly, but with nothing found. That must end in
    // Empty and not in Failed, so one test covers both cards of the search page.
    ASSERT_TRUE(sim->setFailure("QueryVideos=none"));
    const size_t mark = sim->recordCount();
    view->Button_Retry->press();
    ASSERT_TRUE(tickUntilReal([&] { return recorded("QueryVideos", mark) > 0; }, 5)) << "reaches the service";
    ASSERT_TRUE(untilState(view, ListStateView::State::Empty));
    ExpectCardDrawn(view, "search-empty");
    // The title for no results is a pattern with the search word put in, which is why the key is
    // passed along here and an empty value elsewhere.
    ExpectTitleIsTheTablesText(view, ListStateView::kNoResultsFor, key, "search-empty");
}

TEST_F(ErrorStatesGL, FailedFilmLookup) {
    // Set before the scene is loaded, so that the very first look-up fails.
    ASSERT_TRUE(sim->setFailure("VodGetPlayInfoRequest=502"));
    auto film = std::make_shared<LumoraSpace::DataVideoInfo>();
    film->id = "f001";
    film->type = 2;
    film->format_type = 1;
    film->vod_videoid = "vod-f001";
    film->title = "Night";
    // The film screen takes its film from this station, so it has to be there before loadScene.
    app::SceneTransferStation<LumoraSpace::DataVideoInfo>::AddData(film);
    FilmPlayer* player = nullptr;
    // Registers a scene of its own under the name "VyrFilm" in order to build the screen on the
    // scripted backend. The builder fills player through the reference, so the pointer is of use
    // only after loadScene and is checked before use.
    engine.scenes().registerScene({"VyrFilm",
                                   [&player](engine::Engine& e) {
                                       scenes::BuildPersistentShell(e);
                                       player =
                                           scenes::BuildFilmScreen(e,
                                                                   std::make_unique<engine::media::ScriptedBackend>(e));
                                   },
                                   {}});
    ASSERT_TRUE(engine.scenes().loadScene("VyrFilm"));
    tick();
    ASSERT_TRUE(player && player->stateView);
    ListStateView* view = player->stateView.get();
    // Asked again at once, then after a second; the card waits for the next try.
    ASSERT_TRUE(tickUntilReal([&] { return player->vodFailures() >= 2; }, 15));
    frames(2);
    ASSERT_EQ(view->state(), ListStateView::State::Failed);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "GetVodVideoUrl==>-1 [POST"));
    EXPECT_TRUE(log.contains("VodGetPlayInfoRequest: HTTP 502"));
    ExpectCardDrawn(view, "film-failed");
    ExpectTitleIsTheTablesText(view, ListStateView::kFilmFailed, "", "film-failed");

    ASSERT_TRUE(sim->setFailure("VodGetPlayInfoRequest=none"));
    const size_t mark = sim->recordCount();
    view->Button_Retry->press();
    ASSERT_TRUE(tickUntilReal([&] { return recorded("VodGetPlayInfoRequest", mark) > 0; }, 5)) << "reaches the service";
    // The card's state is read only once the look-up has ended; the recorded request alone says
    // nothing about the answer.
    ASSERT_TRUE(tickUntilReal([&] { return !player->isVodLookupRunning(); }, 15));
    EXPECT_EQ(view->state(), ListStateView::State::Hidden);
    shot("film-recovered");
}

// A search started by a start instruction lists its results as a feed.
struct FeedFailure {
    // Serves as the end of the test's name as well as part of the picture files' names, so keep it
    // unique and to letters, digits and underscores.
    const char* name;
    const char* kind;  // the service's failure switch, or "down" for nothing listening
    int titleId;
    // Text that must occur in the card's detail line, such as the status 500 for a server error.
    const char* detailHas;
};

// Adds the parameter to the common fixture, so each kind of failure runs as a test of its own with
// a full SetUp and TearDown.
class FeedListStatesGL : public ErrorStatesGL, public ::testing::WithParamInterface<FeedFailure> {};

TEST_P(FeedListStatesGL, AFeedWhoseListFailsSaysWhyAndRetriesOnceTheServiceAnswers) {
    VyrSpaceConfig* config = VyrSpaceConfig::instance();
    const std::string service = sim->url();
    const std::string kind = GetParam().kind;
    // With "down" the whole service is out of reach, the home page's requests included; the other
    // kinds spoil only QueryVideos.
    if (kind == "down") config->m_DataLumoraHelper.vyrServerAPI = "https://127.0.0.1:9/";
    else ASSERT_TRUE(sim->setFailure("QueryVideos=" + kind));
    // Read when the main screen starts, so both settings have to be made before openMain.
    app::AppSettings::Current().startInstruction = R"({"action":70,"searchKeyword":"火锅"})";
    app::AppSettings::Current().waitAppReady = false;
    openMain();
    frames(3);
    VyrSpacePlayerSlideCtrl* feed = VyrSpacePlayerManager::instance()->lockPlayer.get();
    ASSERT_NE(feed, nullptr) << "the instruction opened a feed";
    auto* state = feed->getComponent<FeedListState>();
    ASSERT_TRUE(state && state->stateView);
    ListStateView* view = state->stateView.get();
    ASSERT_TRUE(untilState(view, ListStateView::State::Failed));
    EXPECT_TRUE(feed->playList.empty());
    EXPECT_TRUE(state->Panel_Backdrop->activeInHierarchy()) << "the empty players are covered";
    for (const auto& arrow : {feed->Button_VideoLast, feed->Button_VideoNext})
        EXPECT_FALSE(arrow->object().activeInHierarchy()) << "an arrow with nothing to move to";
    ExpectCardDrawn(view, std::string("feed-") + GetParam().name);
    ExpectTitleIsTheTablesText(view, GetParam().titleId, "", std::string("feed-") + GetParam().name);
    EXPECT_NE(view->Text_Detail->text().find(GetParam().detailHas), std::string::npos) << view->Text_Detail->text();
    // Drawn once more under the name ExpectCardDrawn used, overwriting that file; this copy is the
    // baseline for the recovered picture at the end.
    Picture failed = shot(std::string("feed-") + GetParam().name);

    // The service answers again: the button asks at once and the results play.
    if (kind == "down") config->m_DataLumoraHelper.vyrServerAPI = service;
    else ASSERT_TRUE(sim->setFailure("QueryVideos=none"));
    const size_t mark = sim->recordCount();
    view->Button_Retry->press();
    ASSERT_TRUE(tickUntilReal([&] { return recorded("QueryVideos", mark) > 0; }, 5)) << "reaches the service";
    // Both conditions are needed: the checks below use the front of the list and the locked
    // player, and either may still be missing when the other is there.
    ASSERT_TRUE(tickUntilReal([&] { return !feed->playList.empty() && feed->LockVyrSpacePlayer; }, 15));
    frames(2);
    EXPECT_EQ(view->state(), ListStateView::State::Hidden);
    // Asks for the backdrop's own flag: it must be switched off itself, not merely hidden along
    // with a parent.
    EXPECT_FALSE(state->Panel_Backdrop->activeSelf());
    for (const auto& arrow : {feed->Button_VideoLast, feed->Button_VideoNext})
        EXPECT_TRUE(arrow->object().activeInHierarchy()) << "the arrows are back with the list";
    ASSERT_TRUE(feed->LockVyrSpacePlayer->m_VideoInfo);
    EXPECT_EQ(feed->LockVyrSpacePlayer->m_VideoInfo, feed->playList.front()) << "the first result plays";
    EXPECT_GT(shot(std::string("feed-") + GetParam().name + "-recovered").differing(failed), kTilePixels)
        << "the player where the card was";
}

// Three kinds: an error status, an answer that cannot be read, and no connection. The last
// argument makes the test names end in http500, malformed or down instead of a number.
INSTANTIATE_TEST_SUITE_P(Kinds, FeedListStatesGL,
                         ::testing::Values(FeedFailure{"http500", "500", ListStateView::kServiceError, "500"},
                                           FeedFailure{"malformed", "malformed", ListStateView::kUnreadable, ""},
                                           FeedFailure{"down", "down", ListStateView::kUnreachable, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ErrorStatesGL, FailedStoryChoicesOfferRetryAndBack) {
    // Only the request for the choices fails; the story's clip is still named by a working
    // address.
    ASSERT_TRUE(sim->setFailure("GetVideoPlotById=500"));
    auto story = std::make_shared<LumoraSpace::DataVideoInfo>();
    story->id = "iv01";
    story->type = 10;
    // The plot whose choices are asked for; the retry below must ask for p100 again.
    story->iv_id = "p100";
    story->video_url = sim->url() + "media/clips/plot_a.mp4";
    app::SceneTransferStation<LumoraSpace::DataVideoInfo>::AddData(story);
    VyrInteractivePlayer* player = nullptr;
    // The same arrangement as for the film: a scene of its own, so that the scripted backend can
    // be put in and the player's pointer caught.
    engine.scenes().registerScene({"VyrInteractiveVideo",
                                   [&player](engine::Engine& e) {
                                       scenes::BuildPersistentShell(e);
                                       auto backend = std::make_unique<engine::media::ScriptedBackend>(e);
                                       // Short enough that its choices are due at once.
                                       backend->setDefaultScript({.duration = 3});
                                       player = scenes::BuildInteractiveScreen(e, std::move(backend));
                                   },
                                   {}});
    ASSERT_TRUE(engine.scenes().loadScene("VyrInteractiveVideo"));
    tick();
    ASSERT_TRUE(player && player->stateView);
    ListStateView* view = player->stateView.get();
    ASSERT_TRUE(untilState(view, ListStateView::State::Failed));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "VyrInteractivePlayer：-1"));
    // While the choices are missing the viewer needs a way to leave, so the button is shown with
    // the card; once they arrive it is hidden again, as checked below.
    EXPECT_TRUE(player->Button_Back->object().activeInHierarchy()) << "the way out";
    ExpectCardDrawn(view, "story-failed");
    ExpectTitleIsTheTablesText(view, ListStateView::kStoryFailed, "", "story-failed");
    EXPECT_NE(view->Text_Detail->text().find("500"), std::string::npos) << view->Text_Detail->text();
    Picture failed = shot("story-failed");

    ASSERT_TRUE(sim->setFailure("GetVideoPlotById=none"));
    const size_t mark = sim->recordCount();
    view->Button_Retry->press();
    ASSERT_TRUE(tickUntilReal([&] { return recorded("GetVideoPlotById/p100", mark) > 0; }, 5))
        << "asks again for the same plot";
    // videoOptions may still be null while the answer is on its way, hence the test before its
    // use.
    ASSERT_TRUE(tickUntilReal([&] { return player->videoOptions && player->videoOptions->activeSelf(); }, 15))
        << "the choices show";
    frames(2);
    EXPECT_EQ(view->state(), ListStateView::State::Hidden);
    EXPECT_FALSE(player->Button_Back->object().activeSelf()) << "back again with the ending only";
    EXPECT_GT(player->videoOptions->childCount(), 0u);
    EXPECT_GT(shot("story-choices").differing(failed), 20000) << "choices where the card was";
}

}  // namespace
}  // namespace statesgl
