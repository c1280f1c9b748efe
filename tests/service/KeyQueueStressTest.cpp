// Eight service threads call the controller's key callback while the main
// thread drains one event per frame: nothing lost, each thread's order kept.
// Run under ThreadSanitizer (./test.sh --tsan) for the locking.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/FakeService.h"
#include "engine/core/Engine.h"
#include "engine/core/FramePump.h"
#include "engine/core/Log.h"
#include "service/IVyrMenuEventCustom.h"
#include "service/VyrTouch.h"

namespace {

// Checks the key event path from foreign threads to a component under heavy load. Each producer
// waits at a start flag, then sends its own number as the value and a running count as the JSON,
// so OrderCheck can tell who sent an event and whether it is that sender's next. The pump runs on
// the test's thread until all events have arrived or a frame limit is reached. The totals are
// compared after the producers have been joined.
constexpr int kProducers = 8;
constexpr int kPerProducer = 100000;

class OrderCheck : public engine::Component, public IVyrMenuEventCustom {
public:
    std::array<int, kProducers> next{};
    long received = 0;
    long outOfOrder = 0;

    void OnCUSTOM(const std::optional<std::string>& value, const std::optional<std::string>& json) override {
        int producer = std::stoi(value.value_or("-1"));
        int seq = std::stoi(json.value_or("-1"));
        // A mismatch leaves next where it is, so a loss is not forgiven: if a producer's 5 goes
        // missing, its 6, 7 and all later ones are compared with 5 and counted as out of order.
        if (producer < 0 || producer >= kProducers || seq != next[producer]) ++outOfOrder;
        else ++next[producer];
        ++received;
    }
};

TEST(KeyQueueStress, ManyServiceThreadsOneEventPerFrame) {
    // 800,000 log lines: counted, not kept.
    std::atomic<long> keyLines{0};
    int sink = engine::Log::addSink(
        [&](const engine::LogLine& l) {
            // The callback logs on the thread that calls it, so several producers can be in here
            // at once and the counter must be atomic. Relaxed order is enough because only the
            // total matters.
            if (l.text.rfind("onReceiverKeyEvent  ", 0) == 0) keyLines.fetch_add(1, std::memory_order_relaxed);
        },
        true);
    {
        vyrtest::DeviceScope device;
        engine::ManualClock clock;
        engine::Engine engine(clock);
        engine::FramePump pump(engine);
        engine.createObject("Config")->addComponent<VyrTouch>();
        OrderCheck* check = engine.createObject("Player")->addComponent<OrderCheck>();
        pump.tick(1.0 / 60);
        engine::java::JavaRef proxy = device.service->proxy("setVyrXRControllerOperator");
        ASSERT_NE(proxy, nullptr);
        std::vector<engine::java::JavaRef> events;
        for (int i = 0; i < kProducers; ++i) events.push_back(vyrtest::MakeEvent(100));

        // Holds the producers back until all eight exist; otherwise the first could be far ahead
        // before the last had started.
        std::atomic<bool> go{false};
        std::vector<std::thread> producers;
        for (int p = 0; p < kProducers; ++p)
            producers.emplace_back([&, p] {
                while (!go.load()) std::this_thread::yield();
                const std::string name = std::to_string(p);
                for (int s = 0; s < kPerProducer; ++s)
                    proxy->call("onReceiverKeyEvent", {events[p], name, std::to_string(s)});
            });
        go = true;

        const long total = long(kProducers) * kPerProducer;
        long frames = 0;
        // Watchdog: every event needs one frame; allow idle frames while producers start.
        const long limit = total + 50'000'000;
        // With 800,000 events the limit is 50,800,000 frames, so a lost event ends in failed
        // counts and not in an endless loop.
        while (check->received < total && frames < limit) {
            long before = check->received;
            pump.tick(1.0 / 60);
            ++frames;
            ASSERT_LE(check->received - before, 1) << "more than one event in a frame";
        }
        for (auto& t : producers) t.join();
        EXPECT_EQ(check->received, total);
        EXPECT_EQ(check->outOfOrder, 0);
        for (int p = 0; p < kProducers; ++p) EXPECT_EQ(check->next[p], kPerProducer) << "producer " << p;
        EXPECT_EQ(VyrSDK::VyrControllerModule::QueueASMessageKeyEventReceiver.Count(), 0u);
        EXPECT_EQ(keyLines.load(), total);
    }
    engine::Log::removeSink(sink);
}

}  // namespace
