// Each error state as the user sees it: the main screen with the service
// unreachable, a search without results, a failed film look-up. Each shows
// its card with the language table's text, and its retry reaches the
// service (a request recorded by the substitute service, first failing,
// then answered).
#include <gtest/gtest.h>

#include "app/SceneTransferStation.h"
#include "browse/ContentVideosHomePage.h"
#include "browse/ContentVideosSearchPage.h"
#include "browse/VyrVideoUIManager.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/media/ScriptedBackend.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "players/FilmPlayer.h"
#include "scenes/AppScenes.h"
#include "scenes/FilmScene.h"
#include "scenes/PersistentShell.h"
#include "service/VyrTouch.h"
#include "states_gl/StatesGL.h"

namespace statesgl {
namespace {

class ErrorStatesGL : public StatesGLTest {
protected:
    static constexpr int kTilePixels = 20000;
    void TearDown() override {
        if (sim) {
            sim->setFailure("QueryVideos=none");
            sim->setFailure("VodGetPlayInfoRequest=none");
        }
        VyrTouch::GlobalBack.clear();
        app::SceneTransferStation<LumoraSpace::DataVideoInfo>::transferData = nullptr;
        StatesGLTest::TearDown();
    }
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
    size_t recorded(const std::string& endpoint, size_t since) {
        size_t n = 0;
        for (const auto& r : sim->recordsSince(since)) n += r.target.find(endpoint) != std::string::npos;
        return n;
    }
    bool untilState(ListStateView* v, ListStateView::State s, double seconds = 15) {
        return tickUntilReal([&] { return v->state() == s; }, seconds);
    }
};

TEST_F(ErrorStatesGL, UnreachableServiceOnTheMainScreen) {
    VyrSpaceConfig* config = VyrSpaceConfig::instance();
    const std::string service = sim->url();
    config->m_DataLumoraHelper.vyrServerAPI = "https://127.0.0.1:9/";  // nothing listens there
    openMain();
    auto* home = page<ContentVideosHomePage>();
    ASSERT_TRUE(home && home->stateView);
    ListStateView* view = home->stateView.get();
    ASSERT_TRUE(untilState(view, ListStateView::State::Failed));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "ContentVideosHomePage：Code:-1"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "GetVideosByTypeAndFormat: could not connect"));
    ExpectCardDrawn(view, "unreachable");
    ExpectTitleIsTheTablesText(view, ListStateView::kUnreachable, "", "unreachable");

    // The service comes back; the button asks at once and the grid fills.
    config->m_DataLumoraHelper.vyrServerAPI = service;
    const size_t mark = sim->recordCount();
    view->Button_Retry->press();
    ASSERT_TRUE(tickUntilReal([&] { return recorded("GetVideosByTypeAndFormat", mark) > 0; }, 5))
        << "reaches the service";
    ASSERT_TRUE(tickUntilReal([&] { return !home->ListContentObj.empty(); }, 15));
    frames(2);
    EXPECT_EQ(view->state(), ListStateView::State::Hidden);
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
    VyrVideoUIManager::instance()->InputField_Search->setText(key);
    ASSERT_TRUE(untilState(view, ListStateView::State::Failed));
    ExpectTitleIsTheTablesText(view, ListStateView::kServiceError, "", "search-failed");
    EXPECT_NE(view->Text_Detail->text().find("500"), std::string::npos) << view->Text_Detail->text();

    ASSERT_TRUE(sim->setFailure("QueryVideos=none"));
    const size_t mark = sim->recordCount();
    view->Button_Retry->press();
    ASSERT_TRUE(tickUntilReal([&] { return recorded("QueryVideos", mark) > 0; }, 5)) << "reaches the service";
    ASSERT_TRUE(untilState(view, ListStateView::State::Empty));
    ExpectCardDrawn(view, "search-empty");
    ExpectTitleIsTheTablesText(view, ListStateView::kNoResultsFor, key, "search-empty");
}

TEST_F(ErrorStatesGL, FailedFilmLookup) {
    ASSERT_TRUE(sim->setFailure("VodGetPlayInfoRequest=502"));
    auto film = std::make_shared<LumoraSpace::DataVideoInfo>();
    film->id = "f001";
    film->type = 2;
    film->format_type = 1;
    film->vod_videoid = "vod-f001";
    film->title = "Night";
    app::SceneTransferStation<LumoraSpace::DataVideoInfo>::AddData(film);
    FilmPlayer* player = nullptr;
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
    ASSERT_TRUE(tickUntilReal([&] { return !player->isVodLookupRunning(); }, 15));
    EXPECT_EQ(view->state(), ListStateView::State::Hidden);
    shot("film-recovered");
}

}  // namespace
}  // namespace statesgl
