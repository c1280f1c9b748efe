// The local player under the stereo display, drawn with GL (SDL's offscreen
// driver on Mesa's software rasteriser) and played by libmpv: a stereo clip
// whose left-eye half is red and right-eye half blue shows red only in the
// left eye's half of the window and blue only in the right's; swapping the
// eyes reverses them; the mono window shows the left eye's half alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "LocalFixtures.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/media/MediaPlayer.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"
#include "engine/render/XRManager.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Screen.h"
#include "local/VyrPlayerUIManager.h"
#include "support/SuiteWindow.h"

namespace localtest {
namespace {

using namespace engine;

constexpr int kScreenW = 640, kScreenH = 360;

struct Counts {
    int red = 0, blue = 0;
};

class StereoPictureGLTest : public LocalSceneTest {
protected:
    static void SetUpTestSuite() { window_.open(kScreenW, kScreenH); }
    static void TearDownTestSuite() { window_.close(); }

    StereoPictureGLTest() { realPlayback = true; }

    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no offscreen GL: " << window_.skipReason();
        renderer = std::make_unique<render::GLRenderer>([] { return window_->drawableSize(); });
        renderSystem = std::make_unique<render::RenderSystem>(engine, *renderer);
    }
    void TearDown() override {
        // Players (and their render contexts) before the GL context they draw with.
        for (SceneObject* root : engine.allRoots()) engine.destroyImmediate(root);
        tick();
        renderSystem.reset();
        renderer.reset();
        xr::XRManager::reset();
        Screen::reset();
    }

    void startDisplay() { ASSERT_TRUE(startStereoDisplay()); }

    // A 320x180 clip: left eye red, right eye blue, side by side or top over bottom.
    static std::string halves(const std::string& name, const std::string& stack) {
        const std::string a = stack == "hstack" ? "160x180" : "320x90";
        return MakeFormatClip(name, a, "", 1.0,
                              "color=red:s=" + a + ":r=25:d=1[l];color=blue:s=" + a + ":r=25:d=1[r];[l][r]" + stack);
    }

    void open(const std::string& path) {
        startScene(folder.str());
        ui = engine.findObjectOfType<VyrPlayerUIManager>();
        ASSERT_TRUE(ui);
        tick();
        ui->SetMediaPlayerState(path, 1, true, true);
        media::MediaPlayer* p = ui->m_Player.get();
        ASSERT_TRUE(tickUntilReal([&] { return p->hasFrame() && log.contains("format of"); }, 15));
        // The playlist closed, so the picture has the strip to itself.
        ui->Panel_Playlist->object().setActive(false);
        frames(3);
    }

    // Red and blue pixels in the window's x range [x0, x1).
    Counts count(int x0, int x1) {
        tick();
        int w = 0, h = 0;
        std::vector<uint8_t> px = renderer->readPixels(nullptr, w, h);
        saveShot(px, w, h);
        Counts c;
        for (int y = 0; y < h; ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
                const uint8_t* p = &px[(size_t(y) * w + x) * 4];
                if (p[0] > 180 && p[1] < 60 && p[2] < 60) ++c.red;
                if (p[2] > 180 && p[0] < 60 && p[1] < 60) ++c.blue;
            }
        return c;
    }
    // With VYR_LOCAL_GL_SHOTS=DIR, each checked window goes there as a PNG to look at.
    void saveShot(const std::vector<uint8_t>& px, int w, int h) {
        const char* dir = std::getenv("VYR_LOCAL_GL_SHOTS");
        if (!dir || px.empty()) return;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->name()) + "-" + std::to_string(shots_++) + ".png";
        std::replace(name.begin(), name.end(), '/', '_');
        render::writePng(std::string(dir) + "/" + name, w, h, px.data());
    }
    int shots_ = 0;

    // The left eye's picture sits in the window's left half, the right eye's in its right.
    void expectEyes(bool leftRed) {
        Counts left = count(0, kScreenW / 2), right = count(kScreenW / 2, kScreenW);
        const int enough = 500;
        if (leftRed) {
            EXPECT_GT(left.red, enough);
            EXPECT_EQ(left.blue, 0);
            EXPECT_GT(right.blue, enough);
            EXPECT_EQ(right.red, 0);
        } else {
            EXPECT_GT(left.blue, enough);
            EXPECT_EQ(left.red, 0);
            EXPECT_GT(right.red, enough);
            EXPECT_EQ(right.blue, 0);
        }
    }

    static inline vyrtest::SuiteWindow window_;
    std::unique_ptr<render::GLRenderer> renderer;
    std::unique_ptr<render::RenderSystem> renderSystem;
    TempDir folder;
    VyrPlayerUIManager* ui = nullptr;
    LogCapture log;
};


struct EyeCase {
    const char* name;
    const char* file;
    const char* stack;
    int renderMode;
};

class EyeHalves : public StereoPictureGLTest, public ::testing::WithParamInterface<EyeCase> {};

TEST_P(EyeHalves, EachEyeSeesItsOwnHalfAndSwapReversesThem) {
    const EyeCase& c = GetParam();
    std::string clip = halves(c.file, c.stack);
    ASSERT_FALSE(clip.empty());
    // The stereo display comes up on the glasses' platform.
    ScopedRuntime android(RuntimePlatform::Android);
    open(clip);
    ASSERT_NO_FATAL_FAILURE(startDisplay());
    frames(3);
    ASSERT_EQ(ui->RenderModeIndex, c.renderMode);
    expectEyes(true);
    ui->Button_SwapEyes->press();
    frames(2);
    expectEyes(false);
}

INSTANTIATE_TEST_SUITE_P(Layouts, EyeHalves,
                         ::testing::Values(EyeCase{"SideBySide", "halves_LR.mp4", "hstack", 1},
                                           EyeCase{"TopBottom", "halves_TB.mp4", "vstack", 1},
                                           EyeCase{"SideBySideSphere", "halves_360_LR.mp4", "hstack", 2},
                                           EyeCase{"TopBottomDome", "halves_180_TB.mp4", "vstack", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// A mono 180 picture, red on its left half and green on its right, seen
// straight ahead in the dome: red on the left of the view, green on the right.
TEST_F(StereoPictureGLTest, TheDomeShowsThePictureTheRightWayRound) {
    std::string clip = MakeFormatClip("split_180_mono.mp4", "", "", 1.0,
                                      "color=red:s=160x160:r=25:d=1[l];color=green:s=160x160:r=25:d=1[r];[l][r]hstack");
    ASSERT_FALSE(clip.empty());
    open(clip);
    ASSERT_EQ(ui->RenderModeIndex, VyrPlayerUIManager::kDomeRenderMode);
    frames(2);
    int w = 0, h = 0;
    std::vector<uint8_t> px = renderer->readPixels(nullptr, w, h);
    saveShot(px, w, h);
    auto countIn = [&](int x0, int x1, int channel) {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = &px[(size_t(y) * w + x) * 4];
                n += p[channel] > 100 && p[(channel + 1) % 3] < 60 && p[(channel + 2) % 3] < 60;
            }
        return n;
    };
    EXPECT_GT(countIn(0, w / 3, 0), 1000);  // red on the left
    EXPECT_EQ(countIn(0, w / 3, 1), 0);
    EXPECT_GT(countIn(2 * w / 3, w, 1), 1000);  // green on the right
    EXPECT_EQ(countIn(2 * w / 3, w, 0), 0);
}

TEST_F(StereoPictureGLTest, TheMonoWindowShowsTheLeftEyesHalf) {
    std::string clip = halves("halves_LR.mp4", "hstack");
    ASSERT_FALSE(clip.empty());
    open(clip);
    Counts all = count(0, kScreenW);
    EXPECT_GT(all.red, 1000);
    EXPECT_EQ(all.blue, 0);
}

}  // namespace
}  // namespace localtest
