// The paged grid without a network: a page that records its requests and is
// answered by hand, over a real scroll view and pool.
#include <gtest/gtest.h>

#include "app/AppSettings.h"
#include "app/VyrSpaceConfig.h"
#include "browse/BaseContentVideos.h"
#include "browse/ContentVideosRecommendPage.h"
#include "browse/PreVideoSearchPage.h"
#include "engine/core/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiFactory.h"
#include "support/EngineFixture.h"

namespace {

using LumoraSpace::DataVideoInfo;
using LumoraSpace::VideoInfoList;

// Drives the paged grid frame by frame, with a page answered by hand in place of a service.
// TestGrid logs each page number it is asked for and stays in the loading state until a test calls
// Answer, which queues records that the grid turns into tiles over later frames. The Grid fixture
// puts it under a real scroll view and controls the network state. Tests open the grid, tick until
// a request is out, answer it, drain the queue, then check tiles, pool and further requests.
class TestGrid : public BaseContentVideos<PreVideoSearchPage> {
public:
    std::vector<int> requestedPages;

    void Setup(int maxCount) {
        templatePath = "Prefabs/";
        templateName = "TestTile";
        ContentMaxCount = maxCount;
    }
    void LoadVideosData(int) override {
        if (isLoadVideoIng || isLoadPageEnd) return;
        isLoadVideoIng = true;
        // The number advances here, not when an answer arrives: the first request leaves as page
        // 1, Answer(6) only sets the flag, and the next request turns 1 into 2.
        if (canAddPageIndex) {
            canAddPageIndex = false;
            ++pageIndex;
        }
        requestedPages.push_back(pageIndex);
    }
    // The answer to the request in flight: n records, or the end of the list.
    void Answer(int n) {
        // Cleared first because both outcomes end the request; left set, LoadVideosData would go
        // on returning early.
        isLoadVideoIng = false;
        if (n == 0) {
            isLoadPageEnd = true;
            return;
        }
        VideoInfoList records;
        for (int i = 0; i < n; ++i) {
            auto r = std::make_shared<DataVideoInfo>();
            r->id = "v" + std::to_string(answered_++);
            r->title = "Video " + r->id;
            records.push_back(r);
        }
        AddContentPreVideos(records, "SearchVideo");
        canAddPageIndex = true;
    }
    bool loading() const { return isLoadVideoIng; }
    int pageUpdates = 0, pageDisables = 0;

protected:
    // A page's own hooks; the grid's sealed ones run first.
    void OnContentUpdate() override { ++pageUpdates; }
    void OnContentDisable() override { ++pageDisables; }

private:
    // Runs on across answers, so two answers of 6 give v0 to v5 and v6 to v11, and no id repeats
    // within a grid.
    int answered_ = 0;
};

class Grid : public vyrtest::EngineTest {
protected:
    bool online = true;
    TestGrid* grid = nullptr;
    engine::ui::ScrollView view;
    engine::ui::Canvas* canvas = nullptr;

    Grid() {
        app::AppSettings::Reset();
        app::AppSettings::Current().devToken = "";
        engine.resources().registerTemplate("Prefabs/TestTile", [](engine::Engine& e, engine::SceneObject* parent) {
            engine::SceneObject* root = e.createObject("TestTile", parent);
            engine::ui::rectOf(*root).setSizeDelta({100, 100});
            auto* cover = e.createObject("Cover", root)->addComponent<engine::ui::RawImage>();
            auto* play = cover->object().addComponent<engine::ui::Button>();
            auto* tile = root->addComponent<PreVideoSearchPage>();
            tile->RawImage_VideoCoverImg = cover;
            tile->Button_PlayVideo = play;
            return root;
        });
        VyrSpaceConfig* config = VyrSpaceConfig::instance();
        config->networkProbe = [this] { return online; };
        engine::ui::UiFactory f(engine);
        engine::SceneObject* canvasObject = f.canvas("Canvas", nullptr);
        canvas = canvasObject->getComponent<engine::ui::Canvas>();
        engine::SceneObject* panel = engine.createObject("Panel", canvasObject);
        engine::ui::rectOf(*panel).stretch();
        view = f.scrollView(panel, "Scroll View");
        // Three 100-wide cells with two gaps of 10 take 320 of the 330 width and a fourth would
        // need 430, so a row holds three tiles. The scrolling test's ten rows for 30 tiles depend
        // on this.
        engine::ui::rectOf(*view.root).place({0, 1}, {0, 1}, {0, 0}, {330, 330});
        auto* layout = view.content->object().addComponent<engine::ui::GridLayoutGroup>();
        layout->cellSize = {100, 100};
        layout->spacing = {10, 10};
        layout->fitHeight = true;
        grid = panel->addComponent<TestGrid>();
        grid->ParentPanel = panel;
        grid->Setup(3000);
    }
    ~Grid() override { app::AppSettings::Reset(); }

    // Changes the probe's answer and the config flag together, so that a later probe agrees with
    // the flag.
    void setOnline(bool on) {
        online = on;
        VyrSpaceConfig::instance()->IsNetWork = on;
    }
    // Runs until the queue is empty (0.2 s per tile at 60 frames a second).
    void drain() {
        // Needs the network up, since an offline grid keeps its queue. An empty queue does not
        // prove that every record became a tile: those past the limit are dropped.
        ASSERT_TRUE(tickUntil([&] { return grid->QueueContentObjs.empty(); }, 2000));
    }
    int tiles() const { return int(grid->ListContentObj.size()); }
};

TEST_F(Grid, FirstRequestGoesOutOnTheFirstShownFrameOnline) {
    frames(3);
    EXPECT_TRUE(grid->requestedPages.empty()) << "hidden";
    setOnline(false);
    grid->OpenContent();
    frames(3);
    EXPECT_TRUE(grid->requestedPages.empty()) << "offline";
    setOnline(true);
    tick();
    EXPECT_EQ(grid->requestedPages, std::vector<int>{1});
}

TEST_F(Grid, APagesOwnHooksRunAndCannotSkipTheGrids) {
    grid->OpenContent();
    tick();
    EXPECT_EQ(grid->requestedPages, std::vector<int>{1});
    EXPECT_EQ(grid->pageUpdates, 1);
    setOnline(false);
    tick();
    EXPECT_EQ(grid->pageUpdates, 2) << "offline, the page's update still runs";
    // Page 1 is still unanswered here, so the loading flag stays set until the disable clears it.
    grid->setEnabled(false);
    EXPECT_FALSE(grid->loading()) << "the grid's disable work ran";
    EXPECT_EQ(grid->pageDisables, 1);
}

TEST_F(Grid, AnswersBecomeTilesOneAtATimeAndThePoolIsReused) {
    grid->OpenContent();
    tick();
    grid->Answer(6);
    // About 0.2 s apart: 6 tiles take a little over a second of frames.
    int framesToFill = 0;
    // The cap of 500 ends the loop if tiles stop arriving. At 12 frames per tile, six need about
    // 60 frames if the first comes at once and 72 if it waits too, hence the bounds of 60 and 80.
    while (tiles() < 6 && framesToFill < 500) {
        int before = tiles();
        tick();
        ++framesToFill;
        EXPECT_LE(tiles() - before, 1);
    }
    EXPECT_GE(framesToFill, 60);
    EXPECT_LE(framesToFill, 80);
    EXPECT_EQ(grid->ListContentObj[0]->m_PreVideo.videoTag, "SearchVideo");
    EXPECT_EQ(grid->ListContentObj[5]->m_PreVideo.videoIndex, 5);
    EXPECT_EQ(grid->ListContentObj[0]->object().parent(), &view.content->object());
    EXPECT_EQ(grid->requestedPages.size(), 1u) << "no request while the answer is turning into tiles";

    // Reset: the tiles are blank inactive pool objects still under the content.
    PreVideoSearchPage* first = grid->ListContentObj[0].get();
    grid->InitContent();
    EXPECT_TRUE(grid->ListContentObj.empty());
    EXPECT_FALSE(first->object().activeSelf());
    EXPECT_FALSE(first->m_PreVideo.videoInfo);
    EXPECT_EQ(view.content->object().childCount(), 6u);
    // Fed in directly, before any frame could send a request. One of the six pooled tiles is
    // reused; a fresh one would make 7 children.
    grid->Answer(1);
    drain();
    tick();
    EXPECT_EQ(view.content->object().childCount(), 6u) << "the next tile comes from the pool";
}

TEST_F(Grid, ShortListKeepsAskingOncePerSecondUntilTheEnd) {
    grid->OpenContent();
    tick();
    grid->Answer(2);
    drain();
    // Two tiles make one row, too short to scroll, so the grid asks again by itself. 70 frames is
    // just over a second, enough for page 2, which then stays in flight and blocks a third
    // request.
    frames(70);
    ASSERT_EQ(grid->requestedPages, (std::vector<int>{1, 2}));
    grid->Answer(0);
    frames(200);
    EXPECT_EQ(grid->requestedPages.size(), 2u) << "the end of the list stops requests";
}

TEST_F(Grid, LongListWaitsUntilTheWearerIsNearTheEnd) {
    grid->OpenContent();
    // The wearer keeps scrolling to the bottom: five pages go out.
    for (size_t page = 1; page <= 5; ++page) {
        ASSERT_TRUE(tickUntil([&] { return grid->requestedPages.size() == page; }, 200)) << page;
        grid->Answer(6);
        drain();
        // Layout runs first so that the new tiles count in the content height when the position is
        // set. 0 is the bottom; after page 5 the view goes to 1, the top, to hold back a sixth
        // request.
        canvas->layout();
        view.scrollRect->setVerticalNormalizedPosition(page < 5 ? 0.0f : 1.0f);
    }
    // Thirty children, ten rows: the next page only at or below 0.3.
    canvas->layout();
    struct Case {
        float position;
        bool requests;
    };
    ASSERT_EQ(view.content->object().childCount(), 30u);
    // The case that sends comes last, because its unanswered request would block any later one. 90
    // frames is 1.5 s, longer than the one-second pause between requests, so silence means the
    // position held it back.
    for (Case c : {Case{1.0f, false}, Case{0.35f, false}, Case{0.3f, true}}) {
        view.scrollRect->setVerticalNormalizedPosition(c.position);
        size_t before = grid->requestedPages.size();
        frames(90);
        EXPECT_EQ(grid->requestedPages.size() > before, c.requests) << c.position;
    }
}

TEST_F(Grid, ReachingTheLimitMidAnswerDropsTheRest) {
    grid->Setup(4);
    grid->OpenContent();
    tick();
    // Six records against a limit of 4: four become tiles and the other two leave the queue
    // unused.
    grid->Answer(6);
    drain();
    EXPECT_EQ(tiles(), 4);
    EXPECT_TRUE(grid->IsContentMaxCount);
    EXPECT_TRUE(grid->QueueContentObjs.empty());
    frames(120);
    EXPECT_EQ(grid->requestedPages.size(), 1u);
    grid->Answer(6);
    EXPECT_TRUE(grid->QueueContentObjs.empty()) << "a late answer is discarded";
}

TEST_F(Grid, OfflineQueueWaitsForTheNetwork) {
    grid->OpenContent();
    tick();
    grid->Answer(3);
    setOnline(false);
    // 60 frames would be enough for all three tiles at 12 frames each, so zero tiles shows that
    // the queue is held.
    frames(60);
    EXPECT_EQ(tiles(), 0);
    setOnline(true);
    drain();
    EXPECT_EQ(tiles(), 3);
}

TEST(RecommendTags, AllListTagsFollowEachRecordsType) {
    struct Case {
        std::vector<int> types;
        std::vector<std::string> tags;
    };
    const Case cases[] = {
        {{1, 10, 83}, {"RecommendPage_FilmVideo", "RecommendPage_FilmVideo", "RecommendPage_Learn"}},
        {{7, 2, 80, 81, 82},
         {"RecommendPage_All", "RecommendPage_InteractiveVideo", "RecommendPage_FoodVideo",
          "RecommendPage_FitnessVideo", "RecommendPage_Yangsheng"}},
    };
    for (const Case& c : cases) {
        std::string previous = "RecommendPage_All";
        std::vector<std::string> got;
        // Each result is stored in previous and passed to the next call, so a list is tagged in
        // sequence. In the second list 7 gives the starting tag again, and 2 then changes it.
        for (int t : c.types) got.push_back(previous = ContentVideosRecommendPage::TagForType(t, previous));
        EXPECT_EQ(got, c.tags);
    }
    EXPECT_EQ(ContentVideosRecommendPage::SubTab(6), (std::pair<int, std::string>{83, "RecommendPage_Learn"}));
    EXPECT_EQ(ContentVideosRecommendPage::SubTab(9), (std::pair<int, std::string>{0, ""}));
}

}  // namespace
