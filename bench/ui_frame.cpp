// CPU time of one frame of a canvas of 120 tiles (an image and three texts
// each): layout, UI input, geometry and drawing, on the null renderer and on
// GL (offscreen), batched and with one draw call per item; and with every
// tile's counter changing each frame. The empty frame beside them is the
// reference.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FramePump.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Builds a canvas with a chosen number of tiles and times its frames; the renderer, the window and
// whether texts change vary between benchmarks. Each benchmark creates its own renderer and hands
// it to frames(), which builds the scene, ticks it in the timed loop and turns the renderer's
// running totals into per-frame counters. The scene already ticks twice while being built, which
// keeps first-time work out of the loop. It also remembers one text per tile for the counting runs
// to rewrite before each tick.
struct Scene {
    ManualClock clock;
    LogCapture quiet;
    Engine engine{clock};
    FramePump pump{engine};
    // Declared after the engine so that it is destroyed first, while the engine it was given still
    // exists.
    std::unique_ptr<render::RenderSystem> renderSystem;
    // Plain pointers to texts that live in the scene's tiles; entry i belongs to tile i.
    std::vector<Text*> counters;

    // With 0 tiles the camera, event system and canvas are still created, so the empty frame
    // measures their cost and serves as a baseline for the tiles.
    Scene(render::Renderer& r, int tiles) {
        renderSystem = std::make_unique<render::RenderSystem>(engine, r);
        UiFactory f(engine);
        auto* cam = engine.createObject("Main Camera")->addComponent<render::Camera>();
        cam->setMain(true);
        f.eventSystem();
        SceneObject* canvas = f.canvas("Canvas", cam);
        for (int i = 0; i < tiles; ++i) {
            // Tile 25 is in column 1, row 2, which puts it at x = 20 + 157 = 177 and y = -(20 + 2
            // * 105) = -230.
            int col = i % 12, row = i / 12;
            SceneObject* tile = f.panel(canvas, "Tile", f.theme().surface, f.theme().rounded);
            rectOf(*tile).place({0, 1}, {0, 1}, {20 + col * 157.0f, -(20 + row * 105.0f)}, {150, 100});
            const char* names[3] = {"Title", "Author", "Likes"};
            for (int k = 0; k < 3; ++k) {
                Text* t = f.text(tile, names[k], std::string(names[k]) + " " + std::to_string(i), 18,
                                 f.theme().textPrimary);
                // The three texts start 8, 36 and 64 below the tile's top. Each is 26 high, so the
                // last ends at 90, inside the tile's 100.
                rectOf(t->object()).place({0, 1}, {0, 1}, {10, -(8 + k * 28.0f)}, {130, 26});
                if (k == 2) counters.push_back(t);
            }
        }
        // Rasterise the texts; the second frame finds the panels' sprite unchanged and shares it.
        pump.tick(1.0 / 60);
        pump.tick(1.0 / 60);
    }
};

void frames(benchmark::State& state, render::Renderer& r, render::Window* window, int tiles, bool counting = false) {
    Scene s(r, tiles);
    // Taken after the scene is built, so the draw calls and triangles of its two set-up ticks are
    // left out of the counters.
    render::RenderStats before = r.stats();
    long frame = 0;
    for (auto _ : state) {
        if (counting) {
            // Each text's number grows by 7 per frame, so setText always gets a string different
            // from the one shown. Tile 3 starts with "Likes 3", then shows "Likes 10" in frame 1
            // and "Likes 17" in frame 2. Building the strings is part of the measured time.
            ++frame;
            for (size_t i = 0; i < s.counters.size(); ++i)
                s.counters[i]->setText("Likes " + std::to_string(frame * 7 + long(i)));
        }
        s.pump.tick(1.0 / 60);
        if (window) window->swap();  // waits for the frame, as the program does
    }
    // The minimum of 1 avoids dividing by zero when no frame was counted. If 300 frames added 600
    // draw calls, the counter shows 2.
    double frames = double(std::max<long>(r.stats().frames - before.frames, 1));
    state.counters["drawCalls/frame"] = benchmark::Counter(double(r.stats().drawCalls - before.drawCalls) / frames);
    state.counters["triangles/frame"] = benchmark::Counter(double(r.stats().triangles - before.triangles) / frames);
}

// The window is opened once and reused by the GL benchmarks. If opening fails, the null result is
// kept, and each of them skips.
render::Window* glWindow() {
    static std::unique_ptr<render::Window> w = [] {
        render::WindowOptions o;
        o.headless = true;
        std::string error;
        return render::Window::open(o, &error);
    }();
    return w.get();
}

void BM_EmptyFrame_Null(benchmark::State& state) {
    render::NullRenderer r;
    frames(state, r, nullptr, 0);
}
void BM_TileCanvas_Null(benchmark::State& state) {
    render::NullRenderer r;
    frames(state, r, nullptr, 120);
}
void BM_EmptyFrame_GL(benchmark::State& state) {
    render::Window* w = glWindow();
    if (!w) return state.SkipWithError("no offscreen GL");
    render::GLRenderer r([w] { return w->drawableSize(); });
    frames(state, r, w, 0);
}
void BM_TileCanvas_GL(benchmark::State& state) {
    render::Window* w = glWindow();
    if (!w) return state.SkipWithError("no offscreen GL");
    render::GLRenderer r([w] { return w->drawableSize(); });
    frames(state, r, w, 120);
}
// Differs from BM_TileCanvas_Null only in the changing texts, so the gap between the two is the
// cost of updating 120 texts per frame.
void BM_CountingTiles_Null(benchmark::State& state) {
    render::NullRenderer r;
    frames(state, r, nullptr, 120, true);
}
void BM_CountingTiles_GL(benchmark::State& state) {
    render::Window* w = glWindow();
    if (!w) return state.SkipWithError("no offscreen GL");
    render::GLRenderer r([w] { return w->drawableSize(); });
    frames(state, r, w, 120, true);
}
// The same scene as BM_TileCanvas_GL. Batching must be switched off before frames() is called,
// since building the scene already draws with this renderer.
void BM_TileCanvas_GL_Unbatched(benchmark::State& state) {
    render::Window* w = glWindow();
    if (!w) return state.SkipWithError("no offscreen GL");
    render::GLRenderer r([w] { return w->drawableSize(); });
    r.setBatching(false);
    frames(state, r, w, 120);
}

}  // namespace

BENCHMARK(BM_EmptyFrame_Null)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TileCanvas_Null)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyFrame_GL)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TileCanvas_GL)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TileCanvas_GL_Unbatched)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CountingTiles_Null)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CountingTiles_GL)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
