// Sources that never answer must not stop the frame loop: not while the
// players wait on them, and not when the players are destroyed meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

#include "HostileInputs.h"
#include "MediaFixtures.h"
#include "engine/core/SceneObject.h"
#include "engine/media/MpvBackend.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Window.h"

using engine::media::MediaPlayer;
using engine::media::VideoEventType;

namespace {

constexpr double kFrameWatchdogSeconds = 2.0;

enum class PicturePath { Software, Gpu };

class StuckSourceTest : public mediatest::RealPlayerTest, public ::testing::WithParamInterface<PicturePath> {
protected:
    void SetUp() override {
        if (GetParam() != PicturePath::Gpu) return;
        engine::render::WindowOptions o;
        o.headless = true;
        o.width = 64;
        o.height = 64;
        std::string error;
        window_ = engine::render::Window::open(o, &error);
        if (!window_) GTEST_SKIP() << "no offscreen GL: " << error;
        gl_ = std::make_unique<engine::render::GLRenderer>([this] { return window_->drawableSize(); });
    }
    void TearDown() override {
        // Players (and their render contexts) before the GL context.
        for (engine::SceneObject* root : engine.allRoots()) engine.destroyImmediate(root);
        tick();
        gl_.reset();
    }
    std::unique_ptr<engine::render::Window> window_;
    std::unique_ptr<engine::render::GLRenderer> gl_;

    // Runs frames for the given real time; fails on any frame slower than the watchdog.
    double runFrames(double seconds, const std::function<void()>& eachFrame = {}) {
        double slowest = 0;
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (eachFrame) eachFrame();
            slowest = std::max(slowest, timedTick());
            if (slowest >= kFrameWatchdogSeconds) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_LT(slowest, kFrameWatchdogSeconds) << "a frame stood still for " << slowest << " s";
        return slowest;
    }
    double timedTick() {
        auto start = std::chrono::steady_clock::now();
        tick();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

TEST_P(StuckSourceTest, FramesGoOnWhilePlayersWaitAndWhenTheyAreDestroyed) {
    ASSERT_TRUE(mediatest::Clips::get().ok);
    hostile::LoopbackServer silent(hostile::LoopbackServer::Mode::Silent);
    ASSERT_TRUE(silent.ok());
    // As in the feed: five players, one of them playing a real clip, the others
    // waiting on a server that accepts and never answers.
    std::vector<MediaPlayer*> stuck;
    for (int i = 0; i < 4; ++i) {
        stuck.push_back(makePlayer());
        ASSERT_TRUE(stuck.back()->openMedia(silent.url("/video" + std::to_string(i) + ".mp4"), i == 0));
    }
    MediaPlayer* playing = makePlayer();
    ASSERT_TRUE(playing->openMedia(mediatest::Clips::get().longClip, true));
    double slowest = runFrames(3.0);
    EXPECT_TRUE(playing->isPlaying()) << "the real clip plays beside the stuck ones";
    EXPECT_EQ(playing->drawsOnGpu(), GetParam() == PicturePath::Gpu);
    EXPECT_GT(playing->frameVersion(), 20u);
    for (MediaPlayer* p : stuck) EXPECT_FALSE(p->isMediaReady()) << "the silent server never answered";

    // Opening something else on a stuck player, and destroying stuck players,
    // happens within a frame; the cores go on the reaper.
    ASSERT_TRUE(stuck[0]->openMedia(mediatest::Clips::get().shortClip, true));
    for (size_t i = 1; i < stuck.size(); ++i) engine.destroy(&stuck[i]->object());
    slowest = std::max(slowest, timedTick());
    ASSERT_TRUE(tickUntilReal([&] { return stuck[0]->hasFrame(); }, 10)) << "the reused player shows the new file";
    slowest = std::max(slowest, runFrames(0.5));
    std::printf("[ figures  ] slowest frame %.1f ms, cores still being destroyed: %zu\n", slowest * 1000,
                engine::media::MpvBackend::retiringCores());
    // The reaper lets go of them too, whatever they were waiting on.
    EXPECT_TRUE(tickUntilReal([] { return engine::media::MpvBackend::retiringCores() == 0; }, 20));
}

INSTANTIATE_TEST_SUITE_P(Paths, StuckSourceTest, ::testing::Values(PicturePath::Software, PicturePath::Gpu),
                         [](const auto& info) { return info.param == PicturePath::Gpu ? "Gpu" : "Software"; });

}  // namespace
