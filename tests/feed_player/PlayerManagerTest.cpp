// The player manager: where a video goes, the stack of feeds, the service's
// custom commands and the state passed back to it.
#include "support/FeedFixture.h"
#include "app/SceneTransferStation.h"
#include "engine/media/MediaPlayer.h"
#include "feed/LoadVyrSpaceVideoInfo.h"

using namespace vyrtest;
using Station = app::SceneTransferStation<LumoraSpace::DataVideoInfo>;

namespace {

// Covers the manager from opening a video to closing its feed. The route rows check whether a tag
// and a video type lead to a scene, with the record left in a static transfer slot, or to a feed
// on the manager's stack, with or without a loader. The remaining tests run in device mode: they
// send custom commands through OnCUSTOM to the centre player and compare the messages that come
// back. Reading the messages empties them, so the order of the reads is part of each test.
struct RouteCase {
    const char* name;
    const char* tag;
    int type;
    const char* scene;  // "" for a feed
    bool loader;
};

class RouteTest : public FeedTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(RouteTest, TagAndTypeChooseSceneOrFeed) {
    const RouteCase& c = GetParam();
    // The slot is static and outlives a test, so a record left by an earlier case would otherwise
    // be taken for this one's.
    Station::transferData = nullptr;
    auto v = Video("v", 1, c.type);
    manager->OpenPlayerView(c.tag, v);
    if (*c.scene) {
        // The scene must receive the very same record, not an equal one. In the feed branch the
        // slot must stay empty, or a later scene would start with the wrong video.
        EXPECT_EQ(Station::Take(), v);
        EXPECT_TRUE(log.contains(std::string("GameSceneManager.LoadSceneAsync==>") + c.scene));
        EXPECT_EQ(feed(), nullptr);
    } else {
        EXPECT_EQ(Station::Take(), nullptr);
        ASSERT_NE(feed(), nullptr);
        EXPECT_EQ(feed()->playList.front(), v);
        auto* loader = feed()->getComponent<LoadVyrSpaceVideoInfo>();
        EXPECT_EQ(loader != nullptr, c.loader);
        if (loader) EXPECT_EQ(loader->loadTag, c.tag);
    }
    EXPECT_TRUE(log.contains(std::string("VyrSpacePlayerManager==>OpenPlayerView:") + c.tag));
}

// The same type can end in different places: type 10 goes to a scene from the recommendation and
// search tags, but to a feed from the history tag. Type 2 likewise goes to a scene except under
// the home page tag.
INSTANTIATE_TEST_SUITE_P(
    Routes, RouteTest,
    ::testing::Values(RouteCase{"RecommendFilm", "RecommendPage_FoodVideo", 2, "VyrFilm", false},
                      RouteCase{"RecommendInteractive", "RecommendPage_All", 10, "VyrInteractiveVideo", false},
                      RouteCase{"RecommendShort", "RecommendPage_FoodVideo", 1, "", true},
                      RouteCase{"SearchInteractive", "SearchVideo", 10, "VyrInteractiveVideo", false},
                      RouteCase{"SearchShort", "SearchVideo", 1, "", false},
                      RouteCase{"HistoryFilm", "user_History", 2, "VyrFilm", false},
                      RouteCase{"HistoryInteractiveInAFeed", "user_History", 10, "", false},
                      RouteCase{"OtherTagsAlwaysAFeed", "HomePage_2d", 2, "", true}),
    [](const auto& info) { return std::string(info.param.name); });

class ManagerTest : public FeedTest {
protected:
    // Device mode is what makes the feed report to the service; the tests below read those
    // reports.
    ManagerTest() : FeedTest(true) {}
    // The messages without the once-a-second progress reports.
    std::vector<std::string> states() {
        std::vector<std::string> out;
        for (auto& m : messages())
            if (m.find("\"video_seek\"") == std::string::npos) out.push_back(m);
        return out;
    }
    // Builds the whole expected video message. Only the id, the like flag and the like count vary;
    // the other values are those of a plain record from Video(), so a field added to the message
    // has to be added here too.
    static std::string video(const std::string& id, bool liked = false, int likes = 10) {
        return R"(100, "video", "{"nickname":"Author )" + id +
               R"(","user_headimg":"","videoIsPlay":false,"videoId":")" + id + R"(","videoTitle":"Video )" + id +
               R"(","videoIsVR":false,"videoLikes":)" + std::to_string(likes) + R"(,"videoViews":0,"videoIsLike":)" +
               (liked ? "true" : "false") + R"(,"can_download":false,"danmuSwitch":false}")";
    }
};

TEST_F(ManagerTest, ClosingTheSecondFeedMakesTheFirstCurrentAgain) {
    auto* other = engine.createObject("Other")->addComponent<engine::ui::Button>();  // another screen's, below
    // Another screen's button lies at the bottom of the shared stack, and closing feeds must take
    // off only their own buttons above it.
    VyrTouch::GlobalBack.emplace_back(other);
    VyrSpacePlayerSlideCtrl* first = openFeed({Video("a")}, 0);
    // The engine reference turns false once the object is destroyed, which the check after closing
    // relies on; a raw pointer could not show that.
    engine::Ref<VyrSpacePlayerSlideCtrl> second = openFeed({Video("b")}, 0);
    ASSERT_NE(first, second.get());
    EXPECT_EQ(manager->cachePlayerPages.size(), 2u);
    EXPECT_EQ(manager->lockPlayer.get(), second.get());
    // One button from the other screen and one from each of the two feeds.
    ASSERT_EQ(VyrTouch::GlobalBack.size(), 3u);
    tick();  // on the device the on-screen buttons are hidden by now
    // The BACK key presses the top of the stack: the second feed's back button.
    VyrTouch::GlobalBack.back()->press();
    EXPECT_EQ(manager->lockPlayer.get(), first);
    EXPECT_EQ(manager->cachePlayerPages.size(), 1u);
    ASSERT_EQ(VyrTouch::GlobalBack.size(), 2u);
    EXPECT_EQ(VyrTouch::GlobalBack[0].get(), other);
    EXPECT_EQ(VyrTouch::GlobalBack[1].get(), first->Button_Back.get());
    EXPECT_FALSE(second) << "destroyed with its view";
    first->OnClickButtonBack();
    EXPECT_EQ(manager->lockPlayer.get(), nullptr);
    EXPECT_EQ(VyrTouch::GlobalBack.size(), 1u);
}

TEST_F(ManagerTest, CommandsReachTheCentrePlayerAndAreIgnoredWhileNoFeedIsShown) {
    manager->OnCUSTOM("next", "");  // no feed yet
    auto* danmu = engine.createObject("Danmu")->addComponent<FakeDanmu>();
    VyrSpacePlayerSlideCtrl* f = openFeed({Video("a"), Video("b"), Video("c")}, 0);
    f->m_WebSocketClientDanmu = danmu;
    frames(5);
    f->ShowPlayer(false);
    // The feed still exists but is hidden, so the command has to be dropped. The thirty frames
    // would be enough for a slide to finish if it had started.
    manager->OnCUSTOM("next", "");
    frames(30);
    EXPECT_EQ(f->ContentIndex(), 0) << "hidden feed";
    f->ShowPlayer(true);

    manager->OnCUSTOM("next", "");
    frames(30);
    EXPECT_EQ(f->ContentIndex(), 1);
    manager->OnCUSTOM("last", "");
    frames(30);
    EXPECT_EQ(f->ContentIndex(), 0);

    VyrSpacePlayer* p = f->LockVyrSpacePlayer.get();
    manager->OnCUSTOM("pause", "");
    frames(2);
    EXPECT_FALSE(p->isPlaying());
    manager->OnCUSTOM("play", "");
    frames(2);
    EXPECT_TRUE(p->isPlaying());

    // Cleared so that the seek is the only command in the list compared below.
    backend(p)->clearCalls();
    manager->OnCUSTOM("video_seek", R"({"total":10000,"current":90000})");
    frames(2);
    EXPECT_EQ(backend(p)->calls(), std::vector<std::string>{"seek 10"})
        << "90 s, clamped to the 10 s clip by the player";
    // The service speaks in milliseconds and the player in seconds, so 4500 becomes 4.5.
    manager->OnCUSTOM("video_seek", R"({"total":10000,"current":4500})");
    frames(2);
    EXPECT_EQ(backend(p)->calls().back(), "seek 4.5");

    manager->OnCUSTOM("danmu", R"({"danMu":"好看"})");
    EXPECT_EQ(danmu->sent, std::vector<std::string>{"好看 (sent)"});
    // A body that does not parse has to end in a warning instead of an exception leaving OnCUSTOM.
    manager->OnCUSTOM("danmu", "not json");
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "danmu body unreadable"));

    manager->OnCUSTOM("danmu_on", "");
    // The switch is a static flag shared by the feeds, so the test turns it on and off again
    // through commands and checks the hint after each.
    EXPECT_TRUE(IDanmuClient::danmuSwitch);
    EXPECT_EQ(hintText->text(), "Danmu_On");
    manager->OnCUSTOM("danmu_off", "");
    EXPECT_FALSE(IDanmuClient::danmuSwitch);
    EXPECT_EQ(hintText->text(), "Danmu_Off");

    // Records from Video() do not allow downloads, so the command reaches the centre player and
    // stops at its warning.
    manager->OnCUSTOM("download", "");
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "视频ID:a 视频下载属性为false！"));
    EXPECT_TRUE(log.contains("OnCUSTOM：danmu{\"danMu\":\"好看\"}！"));
}

TEST_F(ManagerTest, EachSlideSendsTheNewVideoThenPlay) {
    openFeed({Video("a"), Video("b")}, 0);
    frames(5);
    // The order matters: the mode first, then the video, then its play state, so the service knows
    // the video before it hears of a state.
    EXPECT_EQ(states(),
              (std::vector<std::string>{R"(100, "video_mode", "{"video_mode":1}")", video("a"), R"(100, "play", "")"}));
    manager->OnCUSTOM("next", "");
    frames(30);
    EXPECT_EQ(states(), (std::vector<std::string>{video("b"), R"(100, "play", "")"}));
    manager->OnCUSTOM("pause", "");
    frames(2);
    // The flag is set directly and no command is sent. The report comes all the same, so it
    // follows the value of the flag and not the command.
    IDanmuClient::danmuSwitch = true;
    frames(2);
    EXPECT_EQ(states(), (std::vector<std::string>{R"(100, "pause", "")", R"(100, "danmu_on", "")"}));
}

TEST_F(ManagerTest, LikeTrueIsReportedOnTheFrameAfterTheServiceConfirms) {
    // The third value holds the answer back for four frames, which leaves time to see that nothing
    // is sent early.
    content->queued["LikeVideo"] = {{1, R"({"code":200,"data":[]})", 4}};
    openFeed({Video("a")}, 0);
    frames(5);
    // Empties the messages from opening, so the later reads show only what the like causes.
    states();
    manager->OnCUSTOM("likeTrue", "");
    EXPECT_EQ(content->callsOf("LikeVideo"), std::vector<std::string>{"LikeVideo(a, true)"});
    // On the fourth frame the answer arrives and the record changes, but the report is still
    // outstanding; it goes out on the next frame.
    frames(4);
    EXPECT_TRUE(states().empty()) << "nothing before the answer";
    EXPECT_TRUE(feed()->LockVyrSpacePlayer->m_VideoInfo->is_like);
    frames(1);
    EXPECT_EQ(states(), std::vector<std::string>{R"(100, "likeTrue", "")"});
}

TEST_F(ManagerTest, AnEmptyShortVideoFeedStartsWhenItsFirstPageArrives) {
    // The answer takes ten frames, so the check after five sees a feed with no videos and no
    // centre player, which has reported its mode only.
    content->queued["GetVideosByTypeAndFormat"] = {{1, Page({"s1", "s2"}, 2), 10}};
    manager->OpenPlayerView("ShortVideos", nullptr);
    frames(5);
    EXPECT_EQ(feed()->LockVyrSpacePlayer.get(), nullptr);
    EXPECT_EQ(states(), std::vector<std::string>{R"(100, "video_mode", "{"video_mode":1}")"});
    // Fifteen frames in total, past the arrival of the page; the first video then takes the centre
    // without a button press.
    frames(10);
    ASSERT_NE(feed()->LockVyrSpacePlayer.get(), nullptr);
    EXPECT_EQ(feed()->LockVyrSpacePlayer->m_VideoInfo->id, "s1");
    frames(2);
    std::vector<std::string> sent = states();
    ASSERT_FALSE(sent.empty());
    EXPECT_NE(sent.front().find(R"("videoId":"s1")"), std::string::npos);
}

}  // namespace
