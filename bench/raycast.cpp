// One UI raycast (every graphic under a point, sorted) over 1,000 graphics,
// with 100 beside it as the reference for how it scales.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"

using namespace engine;
using namespace engine::ui;

static void BM_RaycastAll(benchmark::State& state) {
    ManualClock clock;
    LogCapture quiet;
    Engine engine(clock);
    auto* cam = engine.createObject("Main Camera")->addComponent<render::Camera>();
    cam->setMain(true);
    auto* es = engine.createObject("EventSystem")->addComponent<EventSystem>();
    SceneObject* c = engine.createObject("Canvas");
    auto* canvas = c->addComponent<Canvas>();
    canvas->setWorldCamera(cam);
    const int count = int(state.range(0));
    // Rows of 40 small images, each row a parent panel, as lists of tiles are built.
    SceneObject* row = nullptr;
    for (int i = 0; i < count; ++i) {
        if (i % 40 == 0) {
            row = engine.createObject("Row", c);
            rectOf(*row).place({0, 1}, {0, 1}, {0, -(i / 40) * 43.0f}, {1920, 43});
        }
        SceneObject* o = engine.createObject("Cell", row);
        rectOf(*o).place({0, 0}, {0, 0}, {(i % 40) * 48.0f, 0}, {46, 41});
        o->addComponent<Image>();
    }
    Canvas::layoutAll(engine);
    PointerEventData data(es);
    data.position = {970, 540};
    std::vector<RaycastResult> results;
    for (auto _ : state) {
        es->raycastAll(data, results);
        benchmark::DoNotOptimize(results.data());
    }
    state.counters["hits"] = double(results.size());
}

BENCHMARK(BM_RaycastAll)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
