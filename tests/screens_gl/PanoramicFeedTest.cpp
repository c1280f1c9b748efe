// A panoramic short video as the viewer sees it: once the feed's controls
// have had their three seconds, the video fills the view all around the
// camera, with the "360°" button over it.
#include "ScreensGL.h"

#include "engine/render/Camera.h"
#include "support/FeedFixture.h"
#include "scenes/SceneLayout.h"

namespace vyrtest {
namespace {

class PanoramicFeedTest : public OnGL<FeedTest> {
protected:
    engine::render::Camera* camera = nullptr;
    void SetUp() override {
        OnGL<FeedTest>::SetUp();
        if (::testing::Test::IsSkipped()) return;
        camera = engine.createObject("Main Camera")->addComponent<engine::render::Camera>();
        camera->setMain(true);
        camera->setCullingMask(scenes::kMainCameraLayers);
        mediaScript.duration = 30;
        mediaScript.width = 64;
        mediaScript.height = 32;
    }
    // The scripted picture: red counts frames, green 64, blue 128.
    static bool isVideo(glm::ivec3 c) { return std::abs(c.g - 64) <= 6 && std::abs(c.b - 128) <= 6; }
    int videoPoints(const Frame& f) {
        int n = 0;
        for (glm::ivec2 p : points) n += isVideo(f.at(p.x, p.y));
        return n;
    }
    // The corners, the edges' middles and the centre of the window.
    const std::vector<glm::ivec2> points{{8, 8},      {960, 8},  {1911, 8},    {8, 540},   {960, 540},
                                         {1911, 540}, {8, 1071}, {1911, 1071}, {300, 900}, {1600, 200}};
};

TEST_F(PanoramicFeedTest, TheVideoFillsTheViewAroundTheCamera) {
    openFeed({Video("vr", 3), Video("flat", 1)}, 0);
    ASSERT_TRUE(tickUntil([&] { return feed()->LockVyrSpacePlayer && feed()->LockVyrSpacePlayer->isPlaying(); }, 120));
    Frame early = frame();
    EXPECT_LT(videoPoints(early), 3) << "the feed's controls first, the video in its frame";
    keep(early, "panoramic-first-seconds");

    frames(13, 0.25);
    Frame ahead = frame();
    keep(ahead, "panoramic-ahead");
    EXPECT_EQ(videoPoints(ahead), int(points.size())) << "the video all over the view";
    // The exit button at the top, over the video.
    EXPECT_FALSE(isVideo(ahead.at(960, 1080 - 64)));

    // Turned round, the camera still sees the video everywhere.
    camera->transform().setEulerAngles({0, 180, 0});
    frames(2);
    Frame behind = frame();
    keep(behind, "panoramic-behind");
    EXPECT_EQ(videoPoints(behind), int(points.size()));
    camera->transform().setEulerAngles({-60, 90, 0});
    frames(2);
    EXPECT_EQ(videoPoints(frame()), int(points.size())) << "up and to the side as well";

    // The next video is flat: the feed's screen is back.
    camera->transform().setEulerAngles({0, 0, 0});
    feed()->OnClickButtonVideoNext();
    ASSERT_TRUE(tickUntil(
        [&] { return feed()->LockVyrSpacePlayer && feed()->LockVyrSpacePlayer->m_VideoInfo->id == "flat"; }, 300));
    frames(30);
    EXPECT_LT(videoPoints(frame()), 3);
}

}  // namespace
}  // namespace vyrtest
