// Engine shutdown and scene swaps whatever the onDestroy hooks do: objects
// they make are torn down too (their components leave the table before their
// memory goes), so nothing is touched after it is freed. Run under ASan.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/BaseMonoSingleton.h"
#include "engine/core/Check.h"
#include "engine/core/Engine.h"
#include "engine/core/FramePump.h"
#include "engine/core/Log.h"

namespace {

using CallLog = std::vector<std::string>;

// Records its hooks; runs a test's action in onDestroy.
class Hooked : public engine::Component {
public:
    // The log is shared so that hooks running during engine shutdown still have somewhere to
    // write. The tag prefixes each entry: "root2" gives "root2.create", "root2.update" and
    // "root2.destroy".
    Hooked(std::shared_ptr<CallLog> log, std::string tag) : log_(std::move(log)), tag_(std::move(tag)) {}
    // Runs after the destroy entry is written, so anything it makes appears later in the log than
    // its maker's own destroy. Left empty, the hook only logs.
    std::function<void(Hooked&)> onDestroyDo;

protected:
    void onCreate() override { log_->push_back(tag_ + ".create"); }
    void onUpdate() override { log_->push_back(tag_ + ".update"); }
    void onDestroy() override {
        log_->push_back(tag_ + ".destroy");
        if (onDestroyDo) onDestroyDo(*this);
    }

private:
    std::shared_ptr<CallLog> log_;
    std::string tag_;
};

// Made on first read, as the application's singletons are.
class OnDemand : public app::BaseMonoSingleton<OnDemand> {
public:
    // Static because instance() takes no arguments, so the log has to be in place before the first
    // read. The hooks use it without a null check; SetUp sets it for each test.
    static inline std::shared_ptr<CallLog> log;

protected:
    void OnSingletonCreate() override { log->push_back("singleton.create"); }
    void OnSingletonDestroy() override { log->push_back("singleton.destroy"); }
};

class TeardownTest : public ::testing::Test {
protected:
    // Each test builds its engine as a local on this clock, so the engine is gone before the
    // clock, the log capture and the call list are.
    engine::ManualClock clock;
    engine::LogCapture logLines;
    std::shared_ptr<CallLog> calls = std::make_shared<CallLog>();
    void SetUp() override { OnDemand::log = calls; }
    // Runs after the test body, so a singleton torn down with the engine has already written its
    // destroy entry.
    void TearDown() override { OnDemand::log.reset(); }
};

// The inner scope ends the engine's life, which lets the checks below read the log once shutdown
// is over.
TEST_F(TeardownTest, ShutdownTearsDownRootsThatOnDestroyMakes) {
    {
        engine::Engine e(clock);
        // Enough roots that the root list grows while it is walked.
        for (int i = 0; i < 4; ++i) {
            auto* h =
                e.createObject("Root" + std::to_string(i))->addComponent<Hooked>(calls, "root" + std::to_string(i));
            // i is captured by value because the hook runs at shutdown, after the loop has ended.
            h->onDestroyDo = [this, i](Hooked& self) {
                for (int k = 0; k < 8; ++k)
                    self.engine().createObject("Made")->addComponent<Hooked>(calls, "made" + std::to_string(i));
            };
        }
        // Drops the entries from setup, so what remains was written during shutdown.
        calls->clear();
    }
    size_t made = 0, madeDestroyed = 0;
    for (const std::string& c : *calls) {
        // rfind with position 0 can match only at the start, so this is a prefix test:
        // "made3.create" counts and "root3.create" does not.
        if (c.rfind("made", 0) == 0 && c.find(".create") != std::string::npos) ++made;
        if (c.rfind("made", 0) == 0 && c.find(".destroy") != std::string::npos) ++madeDestroyed;
    }
    // Four roots, each making eight objects in its hook: 4 * 8 = 32.
    EXPECT_EQ(made, 32u);
    EXPECT_EQ(madeDestroyed, 32u) << "every object made during shutdown is torn down";
    EXPECT_EQ(engine::Engine::current(), nullptr);
}

TEST_F(TeardownTest, ShutdownTearsDownASingletonFirstReadInOnDestroy) {
    {
        engine::Engine e(clock);
        auto* h = e.createObject("Reader")->addComponent<Hooked>(calls, "reader");
        // The lambda captures nothing; the singleton finds its log through the static pointer set
        // in SetUp.
        h->onDestroyDo = [](Hooked&) { OnDemand::instance(); };
        calls->clear();
    }
    // The reader logs before it runs its action, so its entry precedes the singleton's. The
    // singleton then has to go within the same shutdown, or its destroy entry would be absent
    // here.
    EXPECT_EQ(*calls, (CallLog{"reader.destroy", "singleton.create", "singleton.destroy"}));
    EXPECT_FALSE(OnDemand::hasInstance());
}

TEST_F(TeardownTest, SceneSwapTearsDownWhatTheOldScenesHooksMake) {
    engine::Engine e(clock);
    engine::FramePump pump(e);
    e.scenes().registerScene({"First",
                              [this](engine::Engine& en) {
                                  auto* h = en.createObject("FirstRoot")->addComponent<Hooked>(calls, "first");
                                  // Makes both a root object and a singleton while First is being
                                  // torn down. Neither belongs to Second, so neither may survive
                                  // the swap.
                                  h->onDestroyDo = [this](Hooked& self) {
                                      self.engine().createObject("Made")->addComponent<Hooked>(calls, "made");
                                      OnDemand::instance();
                                  };
                              },
                              {}});
    e.scenes().registerScene({"Second", [](engine::Engine& en) { en.createObject("SecondRoot"); }, {}});
    ASSERT_TRUE(e.scenes().loadScene("First"));
    pump.tick(0.02);
    ASSERT_TRUE(e.scenes().loadScene("Second"));
    pump.tick(0.02);
    // Forgets what the swap itself logged. Any entry written from here on comes from a component
    // that outlived its scene.
    calls->clear();
    // Before the fix the made component stayed in the table, freed by the
    // flush, and this frame ran it.
    pump.tickFrames(3, 0.02);
    // gtest evaluates the message only when the check fails, so front() is not called on an empty
    // log.
    EXPECT_TRUE(calls->empty()) << calls->front();
    // Second makes a bare object without components, so a count above zero would be a leftover of
    // First.
    EXPECT_EQ(e.componentCount(), 0u);
    EXPECT_EQ(e.findObject("Made"), nullptr);
    EXPECT_NE(e.findObject("SecondRoot"), nullptr);
    EXPECT_FALSE(OnDemand::hasInstance());
}

TEST_F(TeardownTest, SceneSwapRunsTheHooksOfWhatItTearsDown) {
    engine::Engine e(clock);
    engine::FramePump pump(e);
    e.scenes().registerScene({"First",
                              [this](engine::Engine& en) {
                                  auto* h = en.createObject("FirstRoot")->addComponent<Hooked>(calls, "first");
                                  h->onDestroyDo = [this](Hooked& self) {
                                      self.engine().createObject("Made")->addComponent<Hooked>(calls, "made");
                                  };
                              },
                              {}});
    // Second builds nothing, so every entry in the log below comes from First's teardown.
    e.scenes().registerScene({"Second", {}, {}});
    e.scenes().loadScene("First");
    pump.tick(0.02);
    calls->clear();
    e.scenes().loadScene("Second");
    pump.tick(0.02);
    // The made component is created and destroyed but has no update entry: it goes within the swap
    // and never gets a frame.
    EXPECT_EQ(*calls, (CallLog{"first.destroy", "made.create", "made.destroy"}));
}

TEST_F(TeardownTest, HooksThatNeverStopMakingObjectsAreCutOffWithAMessage) {
    engine::CheckCapture checks;
    // Outlives the engine: the hooks run while it shuts down.
    std::function<void(Hooked&)> spawnAgain = [&](Hooked& self) {
        auto* h = self.engine().createObject("Again")->addComponent<Hooked>(calls, "again");
        // addComponent returns null when it refuses, and the chain ends there.
        if (h) h->onDestroyDo = spawnAgain;
    };
    {
        engine::Engine e(clock);
        e.createObject("Start")->addComponent<Hooked>(calls, "start")->onDestroyDo = spawnAgain;
    }
    // One report for the whole runaway chain, not one for each object made.
    EXPECT_EQ(checks.count(), 1u);
    EXPECT_TRUE(checks.contains("onDestroy hooks keep making objects while a scene is torn down"));
    EXPECT_TRUE(checks.contains("test hasInstance() before reading a singleton"));
    EXPECT_TRUE(logLines.contains(engine::LogLevel::Error, "onDestroy hooks keep making objects"));
}

TEST_F(TeardownTest, AComponentAddedToADyingObjectIsNotStarted) {
    engine::CheckCapture checks;
    engine::Engine e(clock);
    engine::FramePump pump(e);
    engine::SceneObject* o = e.createObject("Dying");
    // Adds to the dying object itself and to a new child of it, the two ways a hook can attach a
    // component to something already on its way out.
    o->addComponent<Hooked>(calls, "first")->onDestroyDo = [this](Hooked& self) {
        self.object().addComponent<Hooked>(calls, "late");
        // A child made now is torn down with its parent.
        self.engine().createObject("Kid", &self.object())->addComponent<Hooked>(calls, "kid");
    };
    // Takes effect during a tick, not at once: the expected log still has one update before the
    // destroy.
    e.destroy(o);
    pump.tick(0.02);
    pump.tick(0.02);
    // Neither "late" nor "kid" appears, so none of their hooks ran, not even create or destroy.
    EXPECT_EQ(*calls, (CallLog{"first.create", "first.update", "first.destroy"}));
    EXPECT_EQ(e.componentCount(), 0u);
    EXPECT_TRUE(checks.contains("a component was added to \"Dying\" while it is being destroyed"));
    // Kid is new, but it counts as being destroyed because its parent is.
    EXPECT_TRUE(checks.contains("a component was added to \"Kid\" while it is being destroyed"));
}

TEST_F(TeardownTest, AComponentAddedAfterAnImmediateDestroyNeverEntersTheTable) {
    engine::CheckCapture checks;
    engine::Engine e(clock);
    engine::FramePump pump(e);
    engine::SceneObject* o = e.createObject("Gone");
    engine::SceneObject* kid = e.createObject("Kid", o);
    // Takes the child along, so adding to kid is refused below just as adding to o is.
    e.destroyImmediate(o);
    // Raw pointers stay valid until the flush; what is added now must not
    // outlive it in the component table.
    EXPECT_EQ(o->addComponent<Hooked>(calls, "late"), nullptr);
    EXPECT_EQ(kid->addComponent<Hooked>(calls, "kid"), nullptr);
    pump.tickFrames(2, 0.02);
    EXPECT_TRUE(calls->empty());
    EXPECT_EQ(e.componentCount(), 0u);
    // One report for each of the two refused adds.
    EXPECT_EQ(checks.count(), 2u);
}

}  // namespace
