// The feed controller: which view shows which video after each slide, the
// render mode per format, the panoramic overlay, and the reports to the
// service.
#include "support/FeedFixture.h"
#include "ar/VCtrlRayCast.h"
#include "engine/media/DisplaySurface.h"
#include "engine/media/MediaPlayer.h"
#include "feed/VideoSurfaceImage.h"

#include <cmath>
#include <nlohmann/json.hpp>

using namespace vyrtest;
using LumoraSpace::VideoInfoList;

namespace {

// Runs the feed controller on scripted playback and checks what its five views hold after each
// slide. A test opens a feed from a video list, presses next or last, advances a counted number of
// frames and then reads the views by position, with the centre at index 2. Pointers from players()
// are taken before a slide, because the views change places while the objects stay the same. The
// render-mode rows reuse the fixture for one video per format. The device variant passes true to
// the base fixture and compares the messages sent to the service; reading those messages also
// empties them.
class FeedCtrlTest : public FeedTest {
protected:
    explicit FeedCtrlTest(bool onDevice = false) : FeedTest(onDevice) {}
    // Frames until the slide has come to rest and its refresh ran.
    void settle() { frames(30); }
    // Ids are the list positions as text, so the ids from shown() can be read as content indexes:
    // videos(5) opened at 1 gives "-", "0", "1", "2", "3", where "-" is a view with no video.
    VideoInfoList videos(int n, int format = 1) {
        VideoInfoList list;
        for (int i = 0; i < n; ++i) list.push_back(Video(std::to_string(i), format));
        return list;
    }
};

TEST_F(FeedCtrlTest, OneVideoPlaysInTheCentreAndTheOtherViewsAreCleared) {
    openFeed({Video("a")}, 0);
    frames(3);
    EXPECT_EQ(shown(feed()), (std::vector<std::string>{"-", "-", "a", "-", "-"}));
    auto views = players(feed());
    EXPECT_EQ(feed()->LockVyrSpacePlayer.get(), views[2]);
    EXPECT_TRUE(views[2]->isPlaying());
    // A cleared view must have both its media closed and its UI hidden; checking one would miss a
    // view that still holds the old clip open.
    for (int i : {0, 1, 3, 4}) {
        EXPECT_FALSE(views[i]->isOpenMedia());
        EXPECT_FALSE(views[i]->ViewUI->activeSelf());
    }
}

TEST_F(FeedCtrlTest, SlidingRefreshesEveryViewFromTheIndex) {
    openFeed(videos(5), 1);
    frames(3);
    EXPECT_EQ(shown(feed()), (std::vector<std::string>{"-", "0", "1", "2", "3"}));
    auto views = players(feed());
    EXPECT_EQ(backend(views[3])->calls(),
              (std::vector<std::string>{"loop on", "loop on", "load https://media.test/2.mp4 paused",
                                        "seek 0.0333333"}))
        << "neighbours loop and hold their first frame";
    // Three slides from index 1 reach index 4, the last of five, so the two views below the centre
    // run out of videos. Each slide has to settle first, or the next press would land in the
    // middle of a slide.
    for (int i = 0; i < 3; ++i) {
        feed()->OnClickButtonVideoNext();
        settle();
    }
    EXPECT_EQ(feed()->ContentIndex(), 4);
    EXPECT_EQ(shown(feed()), (std::vector<std::string>{"2", "3", "4", "-", "-"}));
    EXPECT_TRUE(feed()->LockVyrSpacePlayer->isPlaying());
    EXPECT_EQ(feed()->LockVyrSpacePlayer->m_VideoInfo->id, "4");
    int playing = 0;
    for (VyrSpacePlayer* p : players(feed())) playing += p->isPlaying();
    EXPECT_EQ(playing, 1) << "only the centre plays";
    // Next on the last entry must leave the index at 4 instead of running past the list; the step
    // back then gives index 3 with one empty view at the bottom.
    feed()->OnClickButtonVideoNext();
    settle();
    EXPECT_EQ(feed()->ContentIndex(), 4);
    feed()->OnClickButtonVideoLast();
    settle();
    EXPECT_EQ(shown(feed()), (std::vector<std::string>{"1", "2", "3", "4", "-"}));
}

// The backend's commands since the last clear, loop settings left out.
std::vector<std::string> commands(engine::media::ScriptedBackend* b) {
    std::vector<std::string> out;
    // Searching backwards from position 0 can match only at the very start, so "loop on" is
    // dropped while "load ..." is kept.
    for (const std::string& c : b->calls())
        if (c.rfind("loop", 0) != 0) out.push_back(c);
    return out;
}

TEST_F(FeedCtrlTest, TheIncomingVideoPlaysFromTheStartOfTheSlide) {
    openFeed(videos(5), 1);
    frames(3);
    // Taken once in position order: views[2] is the centre and views[3] the next video. The same
    // pointers are used after the slide, when views[3] is the centre and views[0] has moved to the
    // bottom.
    auto views = players(feed());
    // Opening already caused loads and seeks; clearing them leaves only the commands that the
    // slide itself causes.
    for (VyrSpacePlayer* p : views) backend(p)->clearCalls();
    feed()->OnClickButtonVideoNext();
    // No frame has run since the click, so the handover, the play and the pause must all happen
    // inside the button call and not wait for the refresh.
    EXPECT_EQ(feed()->LockVyrSpacePlayer.get(), views[3]) << "the neighbour takes the centre as the slide starts";
    EXPECT_EQ(commands(backend(views[3])), std::vector<std::string>{"play"});
    EXPECT_EQ(commands(backend(views[2])), std::vector<std::string>{"pause"});
    frames(1);
    EXPECT_EQ(feed()->ContentIndex(), 1) << "still sliding";
    EXPECT_TRUE(views[3]->isPlaying());
    EXPECT_FALSE(views[2]->isPlaying());
    EXPECT_TRUE(feed()->isRefreshing()) << "the new centre is not reported before its video message";
    settle();
    EXPECT_EQ(feed()->ContentIndex(), 2);
    EXPECT_EQ(shown(feed()), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    EXPECT_EQ(feed()->LockVyrSpacePlayer.get(), views[3]);
    EXPECT_TRUE(views[3]->isPlaying());
    EXPECT_EQ(commands(backend(views[3])), (std::vector<std::string>{"play", "play"}))
        << "resumed as the slide started, again by the refresh, never opened again";
    EXPECT_EQ(commands(backend(views[2])), std::vector<std::string>{"pause"})
        << "the previous video stays where it paused";
    EXPECT_EQ(commands(backend(views[4])), std::vector<std::string>{})
        << "a neighbour that keeps its video is not reopened";
    EXPECT_EQ(commands(backend(views[0])),
              (std::vector<std::string>{"load https://media.test/4.mp4 paused", "seek 0.0333333"}))
        << "the view rotated to the bottom opens the next video";
    int playing = 0;
    for (VyrSpacePlayer* p : views) playing += p->isPlaying();
    EXPECT_EQ(playing, 1);
}

TEST_F(FeedCtrlTest, ASlideThatSnapsBackHandsTheCentreBack) {
    openFeed(videos(5), 1);
    frames(3);
    auto views = players(feed());
    feed()->OnClickButtonVideoNext();
    frames(1);
    ASSERT_EQ(feed()->LockVyrSpacePlayer.get(), views[3]);
    // The opposite press comes one frame into the slide, while the index is still 1. It cancels
    // the move, so the index ends at 1 and not at 0, and the views keep their original videos.
    feed()->OnClickButtonVideoLast();
    EXPECT_EQ(feed()->LockVyrSpacePlayer.get(), views[2]);
    settle();
    EXPECT_EQ(feed()->ContentIndex(), 1);
    EXPECT_EQ(shown(feed()), (std::vector<std::string>{"-", "0", "1", "2", "3"}));
    EXPECT_EQ(feed()->LockVyrSpacePlayer.get(), views[2]);
    EXPECT_TRUE(views[2]->isPlaying());
    EXPECT_FALSE(views[3]->isPlaying());
    EXPECT_FALSE(feed()->isRefreshing());
}

TEST_F(FeedCtrlTest, AJumpOfTwoWaitsForItsRefresh) {
    openFeed(videos(5), 1);
    frames(3);
    auto views = players(feed());
    feed()->OnClickButtonVideoNext();
    // The second press comes with no frame in between, so both steps add up: 1 + 2 = 3. The centre
    // is checked only after settling, since two steps have no ready neighbour to hand over to at
    // once.
    feed()->OnClickButtonVideoNext();
    settle();
    EXPECT_EQ(feed()->ContentIndex(), 3);
    EXPECT_EQ(feed()->LockVyrSpacePlayer->m_VideoInfo->id, "3");
    EXPECT_TRUE(feed()->LockVyrSpacePlayer->isPlaying());
    int playing = 0;
    for (VyrSpacePlayer* p : views) playing += p->isPlaying();
    EXPECT_EQ(playing, 1);
}

// One row per video format. The material is an index into RenderMt, sideBySideDefault picks entry
// 1 instead of 0 of PlayerDefaultTextures, and sphere tells whether the panoramic objects are
// active.
struct ModeCase {
    const char* name;
    int format;
    int material;
    engine::media::ScaleMode scale;
    bool sideBySideDefault;
    bool sphere;
};

class RenderModeTest : public FeedCtrlTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(RenderModeTest, FormatPicksMaterialScaleAndSphere) {
    const ModeCase& c = GetParam();
    openFeed({Video("v", c.format)}, 0);
    frames(2);
    VyrSpacePlayer* p = feed()->LockVyrSpacePlayer.get();
    engine::media::DisplaySurface* d = p->DisplayVideo.get();
    EXPECT_TRUE(d->enabled());
    EXPECT_EQ(d->scaleMode(), c.scale);
    // Only the widths are compared, so the two default textures must differ in width for this
    // check to tell them apart.
    EXPECT_EQ(d->defaultPicture().width, feed()->PlayerDefaultTextures[c.sideBySideDefault ? 1 : 0].width);
    EXPECT_EQ(d->object().getComponentInChildren<VideoSurfaceImage>()->material(), feed()->RenderMt[c.material]);
    EXPECT_EQ(feed()->VRSphere->object().activeSelf(), c.sphere);
    EXPECT_EQ(feed()->CanvasVR->object().activeSelf(), c.sphere);
    // The sphere must be given the centre's own media player for a panoramic video and hold none
    // for the other formats.
    EXPECT_EQ(feed()->VRSphere->player(), c.sphere ? p->m_Player() : nullptr);
}

// Format 3 shares material and scale with format 1, so the sphere column alone separates them. The
// names become part of the test names, which GoogleTest limits to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Formats, RenderModeTest,
    ::testing::Values(ModeCase{"Flat", 1, 0, engine::media::ScaleMode::FitInside, false, false},
                      ModeCase{"SideBySide3D", 2, 1, engine::media::ScaleMode::Stretch, true, false},
                      ModeCase{"Panoramic", 3, 0, engine::media::ScaleMode::FitInside, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FeedCtrlTest, PanoramicOverlayGoesBehindUntilThreeSecondsOfPlayback) {
    openFeed({Video("vr", 3)}, 0);
    engine::ui::Canvas* vr = feed()->CanvasVR.get();
    // Read before a frame has run: opening the feed must already put the overlay behind.
    EXPECT_EQ(vr->sortingOrder(), -1);
    EXPECT_EQ(vr->planeDistance(), 150.0f);
    // At 60 frames a second this is 175 frames, or 2.92 s; the ten frames below bring it to 185,
    // or 3.08 s, so the change has to fall between the two checks.
    frames(3 * 60 - 5);
    EXPECT_EQ(vr->sortingOrder(), -1);
    frames(10);
    EXPECT_EQ(vr->sortingOrder(), 2);
    EXPECT_EQ(vr->planeDistance(), 100.0f);
}

class FeedOnDeviceTest : public FeedCtrlTest {
protected:
    FeedOnDeviceTest() : FeedCtrlTest(true) {}
    // Positions depend on frame timing: shown to the nearest tenth of a second.
    static std::vector<std::string> readable(std::vector<std::string> messages) {
        for (auto& m : messages) {
            const std::string prefix = R"(100, "video_seek", ")";
            if (m.rfind(prefix, 0) != 0) continue;
            // The payload sits between the prefix and one closing quote; the extra minus one cuts
            // that quote off so that the rest parses as JSON.
            auto j = nlohmann::json::parse(m.substr(prefix.size(), m.size() - prefix.size() - 1));
            // Both values are milliseconds. The position is rounded to the nearest hundred, so
            // 1033 becomes 10.33, then 10, then "~1000", and a few frames of drift do not change
            // the text.
            m = "video_seek total " + std::to_string(std::lround(j["total"].get<double>())) + " current ~" +
                std::to_string(std::lround(j["current"].get<double>() / 100) * 100);
        }
        return messages;
    }
};

TEST_F(FeedOnDeviceTest, ModeVideoStateAndProgressReachTheService) {
    auto* ray = engine.createObject("Ray")->addComponent<VCtrlRayCast>();
    tick();
    openFeed({Video("a"), Video("b")}, 0);
    EXPECT_FALSE(ray->isShow) << "no ray cursor over the feed";
    // Long enough for the reports at one and two seconds, and short of a third.
    frames(130);  // 2.17 s
    std::vector<std::string> expected = {
        R"(100, "video_mode", "{"video_mode":1}")",
        R"(100, "video", "{"nickname":"Author a","user_headimg":"","videoIsPlay":false,"videoId":"a","videoTitle":"Video a","videoIsVR":false,"videoLikes":10,"videoViews":0,"videoIsLike":false,"can_download":false,"danmuSwitch":false}")",
        R"(100, "play", "")",
        "video_seek total 10000 current ~1000",
        "video_seek total 10000 current ~2000",
    };
    EXPECT_EQ(readable(messages()), expected);
    EXPECT_FALSE(feed()->VideoViewUIButtons->activeSelf()) << "the controller menu replaces them on the device";
    // The earlier messages were already read, so hiding the feed has to produce the mode message
    // and nothing else, and must bring the ray cursor back.
    feed()->ShowPlayer(false);
    EXPECT_EQ(messages(), std::vector<std::string>{R"(100, "video_mode", "{"video_mode":0}")"});
    EXPECT_TRUE(ray->isShow);
}

TEST_F(FeedOnDeviceTest, TheNextVideoIsAnnouncedBeforeItsStates) {
    VideoInfoList list = {Video("a"), Video("b")};
    // The next video is already liked, so a like state sent separately after the slide would show
    // up in the messages.
    list[1]->is_like = true;
    openFeed(list, 0);
    frames(10);
    // Throws away the messages from opening, so that the first one read below belongs to the
    // slide.
    messages();
    feed()->OnClickButtonVideoNext();
    frames(30);
    std::vector<std::string> got = messages();
    ASSERT_FALSE(got.empty());
    EXPECT_NE(got.front().find(R"("videoId":"b")"), std::string::npos) << got.front();
    for (const std::string& m : got) EXPECT_EQ(m.find("likeTrue"), std::string::npos) << "the video message has it";
}

}  // namespace
