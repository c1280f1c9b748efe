// The short-video feed as the program runs it: the whole application on the
// substitute content service (started here on loopback), the feed opened by
// the start instruction with its five players, danmu on.
//   - Frame/<renderer>: one iteration is one paced frame (60 a second);
//     counters: frames a second, main-thread CPU per frame.
//   - NextToFirstPicture/<renderer>: one iteration is one "next" command (the
//     controller menu's, through the player manager) until the new centre
//     video plays a picture it did not show when the command came;
//     counters: median and worst of the switches.
// renderer: 0 the null renderer (headless), 1 GL on the offscreen driver.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/core/FramePump.h"
#include "engine/core/Log.h"
#include "engine/media/MediaPlayer.h"
#include "engine/media/MediaSettings.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "feed/IDanmuClient.h"
#include "feed/VyrSpacePlayer.h"
#include "feed/VyrSpacePlayerManager.h"
#include "feed/VyrSpacePlayerSlideCtrl.h"
#include "scenes/AppScenes.h"
#include "start/VyrSpaceManager.h"

namespace {

// vyr-content-sim on a free loopback port, for the whole benchmark run.
struct Service {
    pid_t pid = -1;
    std::string url, caFile;
    Service() {
        std::string dir = std::string(VYR_BINARY_DIR) + "/test-data/content-sim";
        caFile = dir + "/tls/ca.pem";
        int out[2];
        if (pipe(out) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            std::string bin = std::string(VYR_BINARY_DIR) + "/bin/vyr-content-sim";
            execl(bin.c_str(), bin.c_str(), "--port", "0", "--data-dir", dir.c_str(), nullptr);
            _exit(127);
        }
        close(out[1]);
        std::string text;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
        while (std::chrono::steady_clock::now() < deadline && text.find("ready port=") == std::string::npos) {
            pollfd p{out[0], POLLIN, 0};
            char buf[512];
            ssize_t n = poll(&p, 1, 200) > 0 ? read(out[0], buf, sizeof buf) : 0;
            if (n < 0) break;
            text.append(buf, size_t(std::max<ssize_t>(n, 0)));
        }
        close(out[0]);
        size_t at = text.find("ready port=");
        if (at != std::string::npos)
            url = "https://127.0.0.1:" + std::to_string(std::atoi(text.c_str() + at + 11)) + "/";
    }
    ~Service() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

Service& service() {
    static Service s;
    return s;
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The program's run with the feed open: the same set-up as src/main.cpp.
struct FeedRun {
    std::unique_ptr<engine::render::Window> window;
    std::unique_ptr<engine::render::Renderer> renderer;
    engine::SteadyClock clock;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::render::RenderSystem> renderSystem;
    std::unique_ptr<engine::FramePump> pump;
    std::string error;

    explicit FeedRun(bool gl) {
        Service& s = service();
        if (s.url.empty()) {
            error = "the content service did not start";
            return;
        }
        app::AppSettings::Reset();
        VyrSpaceManager::ResetRun();
        std::vector<std::string> args = {"--headless", "--server-url",        s.url,           "--ca-file",
                                         s.caFile,     "--start-instruction", "{\"action\":0}"};
        app::ParseResult parsed = app::ParseCommandLine(args, app::AppSettings::Current());
        if (!parsed.ok) {
            error = parsed.error;
            return;
        }
        engine::media::MediaSettings::current().caFile = s.caFile;
        if (gl) {
            engine::render::WindowOptions o;
            o.headless = true;
            window = engine::render::Window::open(o, &error);
            if (!window) return;
            engine::render::Window* w = window.get();
            renderer = std::make_unique<engine::render::GLRenderer>([w] { return w->drawableSize(); });
        } else {
            renderer = std::make_unique<engine::render::NullRenderer>();
        }
        engine = std::make_unique<engine::Engine>(clock);
        renderSystem = std::make_unique<engine::render::RenderSystem>(*engine, *renderer);
        scenes::RegisterAppScenes(*engine);
        if (!engine->scenes().loadScene("VyrSpace")) {
            error = "cannot load VyrSpace";
            return;
        }
        pump = std::make_unique<engine::FramePump>(*engine);
        IDanmuClient::danmuSwitch = true;
        // Until the centre video plays and the four others are open.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline && !(centre() && centre()->isPlaying())) frame();
        if (!centre() || !centre()->isPlaying()) error = "the feed did not start playing";
        for (int i = 0; i < 120; ++i) frame();
    }
    ~FeedRun() {
        pump.reset();
        renderSystem.reset();
        engine.reset();
        renderer.reset();
        window.reset();
        IDanmuClient::danmuSwitch = false;
        app::AppSettings::Reset();
        VyrSpaceManager::ResetRun();
    }

    void frame() {
        pump->runFrame();
        if (window) {
            window->swap();
            window->pumpEvents(engine->input());
        }
    }
    VyrSpacePlayer* centrePlayer() {
        VyrSpacePlayerManager* m = VyrSpacePlayerManager::instance();
        VyrSpacePlayerSlideCtrl* feed = m ? m->lockPlayer.get() : nullptr;
        return feed ? feed->LockVyrSpacePlayer.get() : nullptr;
    }
    engine::media::MediaPlayer* centre() {
        VyrSpacePlayer* p = centrePlayer();
        return p ? p->m_Player() : nullptr;
    }
    std::map<const engine::media::MediaPlayer*, uint64_t> shownVersions() {
        std::map<const engine::media::MediaPlayer*, uint64_t> out;
        VyrSpacePlayerManager* m = VyrSpacePlayerManager::instance();
        VyrSpacePlayerSlideCtrl* feed = m ? m->lockPlayer.get() : nullptr;
        if (!feed) return out;
        for (engine::SceneObject* child : feed->SlideChildren())
            if (auto* p = child->getComponentInChildren<VyrSpacePlayer>(true))
                if (engine::media::MediaPlayer* media = p->m_Player()) out[media] = media->frameVersion();
        return out;
    }
    std::string centreId() {
        VyrSpacePlayer* p = centrePlayer();
        return p && p->m_VideoInfo ? p->m_VideoInfo->id : "";
    }
};

void Frame(benchmark::State& state) {
    engine::LogCapture quiet;
    FeedRun run(state.range(0) == 1);
    if (!run.error.empty()) return state.SkipWithError(run.error.c_str());
    double cpu = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        double c0 = threadCpuSeconds();
        run.frame();
        cpu += threadCpuSeconds() - c0;
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["fps"] = double(state.iterations()) / wall;
    state.counters["main_cpu_ms_per_frame"] = 1000.0 * cpu / double(state.iterations());
}

void NextToFirstPicture(benchmark::State& state) {
    engine::LogCapture quiet;
    FeedRun run(state.range(0) == 1);
    if (!run.error.empty()) return state.SkipWithError(run.error.c_str());
    std::vector<double> ms;
    for (auto _ : state) {
        std::string before = run.centreId();
        // What each player showed when the command was given: the incoming
        // video's first new picture is one it did not have then, even when it
        // comes in the very frame that makes it the centre.
        std::map<const engine::media::MediaPlayer*, uint64_t> had = run.shownVersions();
        auto t0 = std::chrono::steady_clock::now();
        VyrSpacePlayerManager::instance()->OnCUSTOM(std::string("next"), std::string());
        uint64_t version = 0;
        bool seen = false;
        while (std::chrono::steady_clock::now() - t0 < std::chrono::seconds(10)) {
            run.frame();
            engine::media::MediaPlayer* m = run.centre();
            if (!m || run.centreId() == before) continue;
            if (!version) {
                auto it = had.find(m);
                version = it != had.end() ? it->second : m->frameVersion();
            }
            if (m->isPlaying() && m->hasFrame() && m->frameVersion() > version) {
                seen = true;
                break;
            }
        }
        double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (!seen) return state.SkipWithError("no picture of the next video within 10 s");
        ms.push_back(took);
        state.SetIterationTime(took / 1000.0);
        // Settle before the next switch, as a viewer would.
        for (int i = 0; i < 30; ++i) run.frame();
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["worst_ms"] = ms.back();
}

BENCHMARK(Frame)->ArgName("gl")->Arg(0)->Arg(1)->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(NextToFirstPicture)
    ->ArgName("gl")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(24)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
