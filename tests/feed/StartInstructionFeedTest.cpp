// Start instructions that open a feed: the feed opens at the instruction's
// video record, an empty one (no "videoInfo") included.
#include "feed/VyrSpacePlayerManager.h"
#include "feed/VyrSpacePlayerSlideCtrl.h"
#include "support/AppFixture.h"
#include "support/FakeService.h"

namespace {

// A start instruction as JSON and the id expected on the first playlist entry; an empty id stands
// for a record that carries no video.
struct StartCase {
    const char* name;
    const char* instruction;
    const char* firstId;
};

class StartFeedTest : public vyrtest::AppTest, public ::testing::WithParamInterface<StartCase> {
protected:
    // The settings and the service bridge are shared by the whole process, so they are put into a
    // known state before each case loads its scene.
    StartFeedTest() {
        vyrtest::ResetServiceBridge();
        app::AppSettings::Current().serverUrlOverride = "https://127.0.0.1:9/";  // nothing answers there
        app::AppSettings::Current().waitAppReady = false;
    }
    // Resets the bridge again so that nothing from this case reaches the next test.
    ~StartFeedTest() override { vyrtest::ResetServiceBridge(); }
};

TEST_P(StartFeedTest, TheFeedOpensAtTheInstructionsRecord) {
    // Set before the scene loads, because the instruction is picked up as the scene starts.
    app::AppSettings::Current().startInstruction = GetParam().instruction;
    ASSERT_TRUE(engine.scenes().loadScene("VyrSpace"));
    frames(3);
    VyrSpacePlayerManager* manager = VyrSpacePlayerManager::instance();
    ASSERT_NE(manager, nullptr);
    VyrSpacePlayerSlideCtrl* feed = manager->lockPlayer.get();
    ASSERT_NE(feed, nullptr) << "a feed opened";
    ASSERT_FALSE(feed->playList.empty());
    // The entry must exist even when the instruction has no "videoInfo": it is an empty record,
    // not a null one.
    ASSERT_NE(feed->playList[0], nullptr);
    EXPECT_EQ(feed->playList[0]->id, GetParam().firstId);
    ASSERT_NE(feed->LockVyrSpacePlayer.get(), nullptr);
    // Compares with the playlist entry itself, so the player on screen and the list must agree on
    // the same record.
    EXPECT_EQ(feed->LockVyrSpacePlayer->m_VideoInfo, feed->playList[0]) << "the centre player holds it";
}

// Actions 54 and 110 open on an empty record when no video is given; the third case shows that a
// given one is used as it stands.
INSTANTIATE_TEST_SUITE_P(Start, StartFeedTest,
                         ::testing::Values(StartCase{"HistoryWithoutVideo", R"({"action":54})", ""},
                                           StartCase{"LearningWithoutVideo", R"({"action":110})", ""},
                                           StartCase{"HistoryWithVideo",
                                                     R"({"action":54,"videoInfo":{"id":"v-9","type":1}})", "v-9"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Feeds with a list to load start from that list when the instruction names
// no video: the first page fills them (nothing answers here, so they stay empty).
using StartFromListTest = StartFeedTest;

// The opposite expectation to the test above: the feed must open, but with no placeholder record
// in its list.
TEST_P(StartFromListTest, TheFeedStartsEmptyForItsLoaderToFill) {
    app::AppSettings::Current().startInstruction = GetParam().instruction;
    ASSERT_TRUE(engine.scenes().loadScene("VyrSpace"));
    frames(3);
    VyrSpacePlayerManager* manager = VyrSpacePlayerManager::instance();
    ASSERT_NE(manager, nullptr);
    VyrSpacePlayerSlideCtrl* feed = manager->lockPlayer.get();
    ASSERT_NE(feed, nullptr) << "a feed opened";
    // An empty record at the head would be the first thing the feed tries to play once its loader
    // adds real entries.
    EXPECT_TRUE(feed->playList.empty()) << "no unplayable entry at its head";
}

// None of these instructions names a video. Action 50 belongs here, whereas 54 and 110 start from
// an empty record.
INSTANTIATE_TEST_SUITE_P(Start, StartFromListTest,
                         ::testing::Values(StartCase{"ShortVideos", R"({"action":0})", ""},
                                           StartCase{"FollowUserVideos", R"({"action":30})", ""},
                                           StartCase{"WorksWithoutVideo", R"({"action":50})", ""},
                                           StartCase{"SearchResults", R"({"action":70,"searchKeyword":"海"})", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
