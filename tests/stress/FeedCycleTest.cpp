// The feed opened and left 200 times in one process, with real players
// (libmpv, software pictures) on the substitute service: every open reaches a
// picture of the centre video, every leave removes the feed, nothing hangs
// (a watchdog names the stage and prints the stacks).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "app/AppSettings.h"
#include "app/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/core/FramePump.h"
#include "engine/core/Log.h"
#include "engine/media/MediaPlayer.h"
#include "engine/media/MediaSettings.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderSystem.h"
#include "feed/IDanmuClient.h"
#include "feed/VyrSpacePlayer.h"
#include "feed/VyrSpacePlayerManager.h"
#include "feed/VyrSpacePlayerSlideCtrl.h"
#include "scenes/AppScenes.h"
#include "start/VyrSpaceManager.h"
#include "support/SimProcess.h"
#include "support/Watchdog.h"

namespace vyrtest {
namespace {

using namespace std::chrono_literals;

TEST(FeedCycle, OpenAndLeaveTheFeedTwoHundredTimes) {
    SimProcess sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    app::AppSettings::Reset();
    VyrSpaceManager::ResetRun();
    // The first feed comes from the start instruction, as on the glasses; the others from the manager.
    std::vector<std::string> args = {"--headless", "--server-url",        sim.url(),       "--ca-file",
                                     sim.caFile(), "--start-instruction", "{\"action\":0}"};
    ASSERT_TRUE(app::ParseCommandLine(args, app::AppSettings::Current()).ok);
    engine::media::MediaSettings::current().caFile = sim.caFile();
    engine::LogCapture quiet;
    {
        engine::render::NullRenderer renderer;
        engine::SteadyClock clock;
        engine::Engine engine(clock);
        engine::render::RenderSystem renderSystem(engine, renderer);
        scenes::RegisterAppScenes(engine);
        ASSERT_TRUE(engine.scenes().loadScene("VyrSpace"));
        engine::FramePump pump(engine);
        IDanmuClient::danmuSwitch = true;
        auto framesUntil = [&](auto pred, std::chrono::seconds bound) {
            auto deadline = std::chrono::steady_clock::now() + bound;
            while (!pred()) {
                if (std::chrono::steady_clock::now() > deadline) return false;
                pump.runFrame();
            }
            return true;
        };
        // The scene is built during the first frames: ask for the manager each time.
        auto manager = [] { return VyrSpacePlayerManager::instance(); };
        auto centre = [&]() -> engine::media::MediaPlayer* {
            VyrSpacePlayerSlideCtrl* feed = manager() ? manager()->lockPlayer.get() : nullptr;
            VyrSpacePlayer* p = feed ? feed->LockVyrSpacePlayer.get() : nullptr;
            return p ? p->m_Player() : nullptr;
        };

        Watchdog dog(30s, "start");
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
        constexpr int kCycles = 50;  // a sanitizer's run of 200 would not fit the suite's time limit
#else
        constexpr int kCycles = 200;
#endif
#else
        constexpr int kCycles = 200;
#endif
        for (int i = 1; i <= kCycles; ++i) {
            dog.stage("open " + std::to_string(i));
            if (i > 1) manager()->OpenPlayerView("ShortVideos", nullptr);
            ASSERT_TRUE(framesUntil([&] { return centre() && centre()->hasFrame(); }, 20s))
                << "open " << i << " showed no picture";
            dog.stage("leave " + std::to_string(i));
            manager()->lockPlayer->OnClickButtonBack();
            ASSERT_TRUE(framesUntil([&] { return !manager()->lockPlayer && manager()->cachePlayerPages.empty(); }, 20s))
                << "leave " << i;
            pump.runFrame();
        }
        std::printf("feed cycle: %d opens and leaves\n", kCycles);
        IDanmuClient::danmuSwitch = false;
    }
    app::AppSettings::Reset();
    VyrSpaceManager::ResetRun();
}

}  // namespace
}  // namespace vyrtest
