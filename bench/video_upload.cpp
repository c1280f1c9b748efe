// CPU time per displayed video frame of a 1080p clip, both ways side by side:
//   - Software: libmpv converts each picture into memory on the main thread
//     and the renderer uploads it into the texture;
//   - Gpu: libmpv draws each picture with GL straight into the texture.
// Each runs twice: main-thread CPU (where conversion and upload happen) and
// whole-process CPU. On Mesa's software rasteriser the "GPU" is the CPU too,
// so the process figure counts libmpv's shaders as CPU work; on real GPUs it
// does not. One iteration is one new picture shown (the clip plays in real
// time and loops); the window is 1280x720, the picture fills it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/FramePump.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/media/DisplaySurface.h"
#include "engine/media/MediaPlayer.h"
#include "engine/media/MediaSettings.h"
#include "engine/media/RenderTextureSink.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"

namespace {

namespace fs = std::filesystem;

struct Clip {
    fs::path dir;
    std::string path;
    bool ok = false;
    Clip() {
        dir = fs::temp_directory_path() / ("vyr-bench-upload-" + std::to_string(getpid()));
        fs::create_directories(dir);
        path = (dir / "hd.mp4").string();
        std::string cmd =
            "ffmpeg -nostdin -y -loglevel error -f lavfi -i testsrc2=s=1920x1080:r=30:d=4 "
            "-c:v libx264 -preset veryfast -pix_fmt yuv420p -g 30 -movflags +faststart " +
            path + " >/dev/null 2>&1";
        ok = std::system(cmd.c_str()) == 0;
    }
    ~Clip() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const Clip& clip() {
    static Clip c;
    return c;
}

engine::render::Window* window() {
    static std::unique_ptr<engine::render::Window> w = [] {
        engine::render::WindowOptions o;
        o.headless = true;
        o.width = 1280;
        o.height = 720;
        std::string error;
        return engine::render::Window::open(o, &error);
    }();
    return w.get();
}

void perDisplayedFrame(benchmark::State& state, bool gpu) {
    if (!clip().ok) return state.SkipWithError("ffmpeg could not make the clip");
    engine::render::Window* win = window();
    if (!win) return state.SkipWithError("no offscreen GL");
    engine::media::MediaSettings s;
    s.audioOutput = false;
    s.gpuPictures = gpu;
    engine::media::ScopedMediaSettings scoped(s);
    engine::LogCapture quiet;
    using FinishFn = void (*)();
    auto glFinish = reinterpret_cast<FinishFn>(engine::render::GLRenderer::procAddress("glFinish"));

    engine::render::GLRenderer renderer([win] { return win->drawableSize(); });
    {
        engine::ManualClock clock;
        engine::Engine engine(clock, 1);
        engine::FramePump pump(engine);
        engine::render::RenderSystem renderSystem(engine, renderer);
        auto* cam = engine.createObject("Camera")->addComponent<engine::render::Camera>();
        cam->setMain(true);
        engine::SceneObject* canvasObject = engine.createObject("Canvas");
        auto* canvas = canvasObject->addComponent<engine::ui::Canvas>();
        canvas->setWorldCamera(cam);
        canvas->setReferenceResolution({1280, 720});
        auto sink = std::make_shared<engine::media::RenderTextureSink>(engine::render::Texture::create(2, 2));
        engine::SceneObject* picture = engine.createObject("Picture", canvasObject);
        engine::ui::rectOf(*picture).stretch();
        picture->addComponent<engine::ui::RawImage>()->setTexture(sink->texture());
        auto* player = engine.createObject("Player")->addComponent<engine::media::MediaPlayer>();
        auto* surface = player->object().addComponent<engine::media::DisplaySurface>();
        surface->setTarget(sink);
        surface->setScaleMode(engine::media::ScaleMode::Stretch);
        player->setLoop(true);
        player->openMedia(clip().path, true);

        // One engine frame drawn to the end, GL work included.
        auto frame = [&] {
            pump.tick(1.0 / 60);
            glFinish();
        };
        auto waitForPicture = [&](uint64_t after) {
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (surface->shownVersion() <= after && std::chrono::steady_clock::now() < deadline) {
                frame();
                if (surface->shownVersion() <= after) std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            return surface->shownVersion() > after;
        };
        if (!waitForPicture(0)) return state.SkipWithError("no picture within 10 s");
        if (player->drawsOnGpu() != gpu) return state.SkipWithError("the asked-for picture path did not start");
        long pictures = 0;
        for (auto _ : state) {
            uint64_t shown = surface->shownVersion();
            if (!waitForPicture(shown)) return state.SkipWithError("playback stopped");
            pictures += long(surface->shownVersion() - shown);
        }
        state.counters["pictures"] = double(pictures);
        engine.destroyImmediate(&player->object());
        pump.tick(1.0 / 60);
    }
}

void VideoFrame_Software(benchmark::State& state) { perDisplayedFrame(state, false); }
void VideoFrame_Gpu(benchmark::State& state) { perDisplayedFrame(state, true); }

BENCHMARK(VideoFrame_Software)->Unit(benchmark::kMillisecond)->Iterations(90);
BENCHMARK(VideoFrame_Gpu)->Unit(benchmark::kMillisecond)->Iterations(90);
BENCHMARK(VideoFrame_Software)
    ->Name("VideoFrame_Software/process")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(90);
BENCHMARK(VideoFrame_Gpu)
    ->Name("VideoFrame_Gpu/process")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(90);

}  // namespace

BENCHMARK_MAIN();
