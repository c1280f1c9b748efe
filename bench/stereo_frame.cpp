// CPU time of one frame of a canvas of 120 tiles drawn mono and under the
// side-by-side stereo display (both eyes plus the composition), on the null
// renderer and on GL (offscreen). Mono is the reference for the stereo ratio.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/FramePump.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/render/XRManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Builds a scene of 120 tiles and times its frames through a given renderer, either plain or with
// the stereo display running. The runtime platform is chosen first, then the scene is built. For
// stereo, a component's start-up routine initialises the loader while the scene ticks, and the
// subsystems are started after that. The XR manager is shared by the whole process, so each scene
// resets it when destroyed. The GL runs share one headless window but create a renderer each.
struct Starter : Component {
    void onStart() override { startRoutine(xr::XRManager::instance().initializeLoader()); }
};

// Member order matters: the engine takes the clock and the pump takes the engine, and destruction
// runs in reverse, so the render system goes while its engine still exists. The renderer is only
// referenced and must outlive the scene.
struct Scene {
    ManualClock clock;
    LogCapture quiet;
    Engine engine{clock};
    FramePump pump{engine};
    std::unique_ptr<render::RenderSystem> renderSystem;

    Scene(render::Renderer& r, bool stereo) {
        renderSystem = std::make_unique<render::RenderSystem>(engine, r);
        UiFactory f(engine);
        auto* cam = engine.createObject("Main Camera")->addComponent<render::Camera>();
        cam->setMain(true);
        SceneObject* canvas = f.canvas("Canvas", cam);
        for (int i = 0; i < 120; ++i) {
            // Twelve columns, with steps of 157 by 105 around tiles of 150 by 100. Tile 13 is in
            // column 1, row 1, at x = 20 + 157 = 177 and y = -(20 + 105) = -125.
            int col = i % 12, row = i / 12;
            SceneObject* tile = f.panel(canvas, "Tile", f.theme().surface, f.theme().rounded);
            rectOf(*tile).place({0, 1}, {0, 1}, {20 + col * 157.0f, -(20 + row * 105.0f)}, {150, 100});
            Text* t = f.text(tile, "Title", "Title " + std::to_string(i), 18, f.theme().textPrimary);
            rectOf(t->object()).place({0, 1}, {0, 1}, {10, -8}, {130, 26});
        }
        if (stereo) {
            engine.createObject("Starter")->addComponent<Starter>();
            // The loader routine advances with the ticks, so frames are run until it reports
            // completion. The limit of 4 prevents an endless loop if it never does; frames() then
            // checks whether the display is active.
            for (int i = 0; i < 4 && !xr::XRManager::instance().isInitializationComplete(); ++i) pump.tick(1.0 / 60);
            xr::XRManager::instance().startSubsystems();
        }
        pump.tick(1.0 / 60);  // rasterise the texts once
    }
    // The destructor body runs before the members are destroyed, so the manager is reset while the
    // engine is still alive.
    ~Scene() { xr::XRManager::reset(); }
};

void frames(benchmark::State& state, render::Renderer& r, render::Window* window, bool stereo) {
    // Declared before the scene, so the platform is in force while the scene is built and until it
    // has been destroyed.
    ScopedRuntime runtime(stereo ? RuntimePlatform::Android : RuntimePlatform::LinuxDesktop);
    Scene s(r, stereo);
    // Without this check, a display that failed to start would have its frames reported as stereo.
    if (stereo && !xr::XRManager::isDisplayActive()) {
        state.SkipWithError("the stereo display did not start");
        return;
    }
    for (auto _ : state) {
        s.pump.tick(1.0 / 60);
        if (window) window->swap();
    }
    // Averaged over the frames the renderer has counted, set-up ticks included; the minimum of 1
    // avoids dividing by zero.
    state.counters["drawCalls/frame"] = benchmark::Counter(double(r.stats().drawCalls) /
                                                           double(std::max<long>(r.stats().frames, 1)));
}

// Opened on the first call only. A failure is remembered as well: later calls return null again
// without another attempt.
render::Window* glWindow() {
    static std::unique_ptr<render::Window> w = [] {
        render::WindowOptions o;
        o.headless = true;
        std::string error;
        return render::Window::open(o, &error);
    }();
    return w.get();
}

void BM_Mono_Null(benchmark::State& state) {
    render::NullRenderer r;
    frames(state, r, nullptr, false);
}
void BM_Stereo_Null(benchmark::State& state) {
    render::NullRenderer r;
    frames(state, r, nullptr, true);
}

void glFrames(benchmark::State& state, bool stereo) {
    render::Window* w = glWindow();
    if (!w) {
        state.SkipWithError("no GL context");
        return;
    }
    // The renderer asks the window for its size through this callback; the pointer stays valid
    // because the window is a function static.
    render::GLRenderer r([w] { return w->drawableSize(); });
    frames(state, r, w, stereo);
}
void BM_Mono_GL(benchmark::State& state) { glFrames(state, false); }
void BM_Stereo_GL(benchmark::State& state) { glFrames(state, true); }

}  // namespace

BENCHMARK(BM_Mono_Null)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stereo_Null)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Mono_GL)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stereo_GL)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
