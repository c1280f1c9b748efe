// Cost of one frame per component: 10,000 components, each with a per-frame
// hook and a running routine that waits a frame at a time; the same without
// routines (the hooks' share). The reference is a bare loop of virtual calls
// over as many objects, run side by side.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FramePump.h"

namespace {

class Ticker : public engine::Component {
public:
    long updates = 0;
    long resumes = 0;
    engine::Routine Loop() {
        for (;;) {
            ++resumes;
            co_await engine::NextFrame{};
        }
    }

    bool withRoutine = true;

protected:
    void onStart() override {
        if (withRoutine) startRoutine(Loop());
    }
    void onUpdate() override { ++updates; }
};

void run(benchmark::State& state, bool withRoutine) {
    const int count = int(state.range(0));
    engine::ManualClock clock;
    engine::Engine e(clock);
    engine::FramePump pump(e);
    std::vector<Ticker*> tickers;
    for (int i = 0; i < count; ++i) {
        tickers.push_back(e.createObject("T")->addComponent<Ticker>());
        tickers.back()->withRoutine = withRoutine;
    }
    pump.tick(1.0 / 60.0);
    for (auto _ : state) pump.tick(1.0 / 60.0);
    state.counters["ns_per_component"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(tickers.front()->updates);
}
void BM_FramePump(benchmark::State& state) { run(state, true); }
// The same components without routines: what the hooks alone cost, so the
// routines' share is the difference.
void BM_FramePumpHooksOnly(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_FramePump)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FramePumpHooksOnly)->Arg(10000)->Unit(benchmark::kMicrosecond);

struct Plain {
    virtual ~Plain() = default;
    virtual void update() { ++n; }
    long n = 0;
};

void BM_ReferenceVirtualLoop(benchmark::State& state) {
    const int count = int(state.range(0));
    std::vector<std::unique_ptr<Plain>> items;
    for (int i = 0; i < count; ++i) items.push_back(std::make_unique<Plain>());
    for (auto _ : state)
        for (auto& p : items) p->update();
    state.counters["ns_per_component"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(items.front()->n);
}
BENCHMARK(BM_ReferenceVirtualLoop)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
