// Danmu as the viewer sees them: new items on many lanes, drawn inside the
// video's picture only.
#include "ScreensGL.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/render/Camera.h"
#include "scenes/SceneLayout.h"
#include "support/FeedFixture.h"

namespace vyrtest {
namespace {

class DanmuPixelsTest : public OnGL<FeedTest> {
protected:
    void SetUp() override {
        OnGL<FeedTest>::SetUp();
        if (::testing::Test::IsSkipped()) return;
        auto* camera = engine.createObject("Main Camera")->addComponent<engine::render::Camera>();
        camera->setMain(true);
        camera->setCullingMask(scenes::kMainCameraLayers);
        mediaScript.duration = 30;
    }
    // Whether any pixel of the box (x0..x1, y0..y1 from the bottom-left) differs.
    static bool changed(const Frame& a, const Frame& b, int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; y += 2)
            for (int x = x0; x <= x1; x += 2)
                if (!near(a.at(x, y), b.at(x, y), 2)) return true;
        return false;
    }
};

TEST_F(DanmuPixelsTest, TheFirstTwentyItemsFlyOnManyLanesInsideThePicture) {
    nlohmann::json danmus = nlohmann::json::array();
    for (int i = 0; i < 20; ++i)
        danmus.push_back({{"id", i + 1},
                          {"userid", "u"},
                          {"videoid", "a"},
                          {"content", "弹幕 danmu " + std::to_string(i)},
                          {"danmuTime", 1}});
    content->standing["GetVideoDanMuInfo"] = {
        1, nlohmann::json{{"code", 200}, {"data", {{"danmus", danmus}, {"count", 20}}}}.dump()};
    IDanmuClient::danmuSwitch = true;
    openFeed({Video("a")}, 0);
    engine::media::MediaPlayer* media = nullptr;
    ASSERT_TRUE(tickUntil(
        [&] {
            VyrSpacePlayer* p = feed()->LockVyrSpacePlayer.get();
            media = p ? p->m_Player() : nullptr;
            return media && media->isPlaying() && media->currentTime() > 0.5;
        },
        120));
    Frame before = frame();
    ASSERT_TRUE(tickUntil([&] { return media->currentTime() >= 1.0; }, 120));
    frames(4, 0.25);  // a second of flight
    Frame after = frame();
    keep(before, "danmu-before");
    keep(after, "danmu-flying");

    // The picture's box on the window (the feed's canvas is 1920 x 1080 here).
    const int left = 286, right = 1633, bottom = 1080 - 916, top = 1080 - 164;
    EXPECT_FALSE(changed(before, after, right + 4, bottom, 1919, top)) << "nothing right of the picture";
    EXPECT_FALSE(changed(before, after, 0, top + 4, 1919, 1079)) << "nothing above it";
    EXPECT_FALSE(changed(before, after, 0, bottom, left - 4, top)) << "nothing left of it";
    // Lanes: rows near the picture's right edge where an item shows. One line
    // of items would make about 48 such rows.
    int rows = 0, lowest = top, highest = bottom;
    for (int y = bottom; y <= top; ++y) {
        bool item = false;
        for (int x = right - 200; x < right && !item; x += 3) item = !near(before.at(x, y), after.at(x, y), 2);
        if (!item) continue;
        ++rows;
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
    }
    EXPECT_GE(rows, 150) << "items at several heights, not one line";
    EXPECT_GE(highest - lowest, 250);
}

}  // namespace
}  // namespace vyrtest
