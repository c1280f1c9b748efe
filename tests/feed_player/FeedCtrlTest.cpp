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

class FeedCtrlTest : public FeedTest {
protected:
    explicit FeedCtrlTest(bool onDevice = false) : FeedTest(onDevice) {}
    // Frames until the slide has come to rest and its refresh ran.
    void settle() { frames(30); }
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
    feed()->OnClickButtonVideoNext();
    settle();
    EXPECT_EQ(feed()->ContentIndex(), 4);
    feed()->OnClickButtonVideoLast();
    settle();
    EXPECT_EQ(shown(feed()), (std::vector<std::string>{"1", "2", "3", "4", "-"}));
}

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
    EXPECT_EQ(d->defaultPicture().width, feed()->PlayerDefaultTextures[c.sideBySideDefault ? 1 : 0].width);
    EXPECT_EQ(d->object().getComponentInChildren<VideoSurfaceImage>()->material(), feed()->RenderMt[c.material]);
    EXPECT_EQ(feed()->VRSphere->object().activeSelf(), c.sphere);
    EXPECT_EQ(feed()->CanvasVR->object().activeSelf(), c.sphere);
    EXPECT_EQ(feed()->VRSphere->player(), c.sphere ? p->m_Player() : nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RenderModeTest,
    ::testing::Values(ModeCase{"Flat", 1, 0, engine::media::ScaleMode::FitInside, false, false},
                      ModeCase{"SideBySide3D", 2, 1, engine::media::ScaleMode::Stretch, true, false},
                      ModeCase{"Panoramic", 3, 0, engine::media::ScaleMode::FitInside, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FeedCtrlTest, PanoramicOverlayGoesBehindUntilThreeSecondsOfPlayback) {
    openFeed({Video("vr", 3)}, 0);
    engine::ui::Canvas* vr = feed()->CanvasVR.get();
    EXPECT_EQ(vr->sortingOrder(), -1);
    EXPECT_EQ(vr->planeDistance(), 150.0f);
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
            auto j = nlohmann::json::parse(m.substr(prefix.size(), m.size() - prefix.size() - 1));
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
    feed()->ShowPlayer(false);
    EXPECT_EQ(messages(), std::vector<std::string>{R"(100, "video_mode", "{"video_mode":0}")"});
    EXPECT_TRUE(ray->isShow);
}

}  // namespace
