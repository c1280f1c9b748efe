// 1,000 danmu items (the "Danmu" template, texts of their own, random
// colours) flying over a feed-sized canvas: main-thread CPU per frame and
// draw calls per frame, on the null renderer and on GL (offscreen), batched
// and unbatched (Renderer::setBatching(false), the reference path). The
// frame budget at 60 Hz is 16.7 ms. Items that flew out on the left come in
// again on the right, as new ones would, so every frame shows the same load
// however many frames a run takes.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "danmu/DanMuControl.h"
#include "engine/core/Engine.h"
#include "engine/core/FramePump.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "feed/IDanmuClient.h"
#include "scenes/FeedTemplates.h"

using namespace engine;
using namespace engine::ui;

namespace {

const char* const kWords[] = {"好看",     "哈哈哈", "太棒了",   "wow",      "nice shot",
                              "前方高能", "666",    "awesome!", "再来一次", "love it"};

struct Scene {
    ManualClock clock;
    LogCapture quiet;
    Engine engine{clock};
    FramePump pump{engine};
    std::unique_ptr<render::RenderSystem> renderSystem;
    std::vector<DanMuControl*> items;

    Scene(render::Renderer& r, int count) {
        renderSystem = std::make_unique<render::RenderSystem>(engine, r);
        scenes::RegisterFeedTemplates(engine);
        UiFactory f(engine);
        auto* cam = engine.createObject("Main Camera")->addComponent<render::Camera>();
        cam->setMain(true);
        SceneObject* canvas = f.canvas("Canvas", cam);
        SceneObject* area = engine.createObject("DanmuArea", canvas);
        rectOf(*area).stretch();
        std::mt19937 rng(7);
        IDanmuClient::danmuSwitch = true;
        for (int i = 0; i < count; ++i) {
            SceneObject* item = engine.resources().instantiate("Danmu", area);
            auto* c = item->getComponent<DanMuControl>();
            std::string text = std::string(kWords[rng() % std::size(kWords)]) + " " + std::to_string(i % 97);
            glm::vec4 colour(float(rng() % 256) / 255, float(rng() % 256) / 255, float(rng() % 256) / 255, 0.6f);
            c->SetDanmu(text, float(5 + rng() % 10), colour);
            // Spread over the whole flight, from coming in on the right to
            // going back in (recycle), as after a while of playing.
            glm::vec3 p = item->transform().localPosition();
            item->transform().setLocalPosition({p.x - float(rng() % int(960 - kGone)), p.y, 0});
            c->showTime = 0;
            items.push_back(c);
        }
        for (int i = 0; i < 3; ++i) pump.tick(1.0 / 60);  // rasterise the texts, put the sprite on the atlas
    }
    ~Scene() { IDanmuClient::danmuSwitch = false; }

    // Past the area's left edge (960 left of its centre) with the widest text.
    static constexpr float kGone = -1400;
    void recycle() {
        for (DanMuControl* c : items) {
            Transform& t = c->transform();
            glm::vec3 p = t.localPosition();
            if (p.x > kGone) continue;
            t.setLocalPosition({960, p.y, 0});
            c->showTime = 0;
        }
    }
};

void frames(benchmark::State& state, render::Renderer& r, render::Window* window) {
    Scene s(r, int(state.range(0)));
    long calls0 = r.stats().drawCalls, triangles0 = r.stats().triangles, frames0 = r.stats().frames;
    for (auto _ : state) {
        s.pump.tick(1.0 / 60);
        if (window) window->swap();
        s.recycle();
    }
    double frames = double(std::max<long>(r.stats().frames - frames0, 1));
    state.counters["drawCalls/frame"] = double(r.stats().drawCalls - calls0) / frames;
    state.counters["triangles/frame"] = double(r.stats().triangles - triangles0) / frames;
}

render::Window* glWindow() {
    static std::unique_ptr<render::Window> w = [] {
        render::WindowOptions o;
        o.headless = true;
        std::string error;
        return render::Window::open(o, &error);
    }();
    return w.get();
}

void BM_Danmu_Null(benchmark::State& state) {
    render::NullRenderer r;
    frames(state, r, nullptr);
}
void BM_Danmu_Null_Unbatched(benchmark::State& state) {
    render::NullRenderer r;
    r.setBatching(false);
    frames(state, r, nullptr);
}
void glFrames(benchmark::State& state, bool batching) {
    render::Window* w = glWindow();
    if (!w) {
        state.SkipWithError("no GL context");
        return;
    }
    render::GLRenderer r([w] { return w->drawableSize(); });
    r.setBatching(batching);
    frames(state, r, w);
}
void BM_Danmu_GL(benchmark::State& state) { glFrames(state, true); }
void BM_Danmu_GL_Unbatched(benchmark::State& state) { glFrames(state, false); }

}  // namespace

BENCHMARK(BM_Danmu_Null)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Danmu_Null_Unbatched)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Danmu_GL)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Danmu_GL_Unbatched)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
