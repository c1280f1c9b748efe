// A burst of 1,000 "danmu" commands from the device's controller menu, all
// queued between two frames as the service's callback thread would: frames
// and paced time until the last one is shown (an item spawned from the
// "Danmu" template), and the main-thread CPU per frame while they drain.
// The dispatcher takes one key event per frame, oldest first, so the
// figure is the burst's length in frames; the reference is one frame (each
// command shown on the next frame).
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/FramePump.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/ui/UiFactory.h"
#include "feed/IDanmuClient.h"
#include "scenes/FeedTemplates.h"
#include "service/IVyrMenuEventCustom.h"
#include "service/VyrControllerModule.h"
#include "service/VyrTouch.h"

using namespace engine;

namespace {

// Stands in for the player manager: shows each "danmu" command at once.
class DanmuShower : public Component, public IVyrMenuEventCustom {
public:
    SceneObject* area = nullptr;
    int shown = 0;
    void OnCUSTOM(const std::optional<std::string>& customValue, const std::optional<std::string>&) override {
        if (customValue != "danmu") return;
        engine().resources().instantiate("Danmu", area);
        ++shown;
    }
};

void BM_DeviceDanmuBurst(benchmark::State& state) {
    const int count = int(state.range(0));
    long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ManualClock clock;
        LogCapture quiet;
        Engine e(clock);
        FramePump pump(e);
        scenes::RegisterFeedTemplates(e);
        ui::UiFactory f(e);
        SceneObject* canvas = f.canvas("Canvas", nullptr);
        auto* shower = e.createObject("Manager")->addComponent<DanmuShower>();
        shower->area = canvas;
        e.createObject("Touch")->addComponent<VyrTouch>();
        IDanmuClient::danmuSwitch = true;
        pump.tick(1.0 / 60);
        auto& queue = VyrSDK::VyrControllerModule::QueueASMessageKeyEventReceiver;
        queue.Clear();
        for (int i = 0; i < count; ++i)
            queue.Enqueue(VyrSDK::VyrKeyEventData(VyrSDK::VyrXRKeyEvent::CUSTOM, std::string("danmu"),
                                                  std::string(R"({"danMu":"hi"})")));
        state.ResumeTiming();
        long n = 0;
        while (shower->shown < count && n < 100000) {
            pump.tick(1.0 / 60);
            ++n;
        }
        frames = n;
        state.PauseTiming();
        IDanmuClient::danmuSwitch = false;
        queue.Clear();
        state.ResumeTiming();
    }
    state.counters["frames_until_last_shown"] = double(frames);
    state.counters["seconds_at_60Hz"] = double(frames) / 60.0;
    state.counters["reference_frames"] = 1;
}

}  // namespace

BENCHMARK(BM_DeviceDanmuBurst)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
