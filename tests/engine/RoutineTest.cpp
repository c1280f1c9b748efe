// Routines: each wait kind, nesting, async completion, and every way a
// routine can end early.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

#include "engine/core/AsyncOp.h"
#include "support/EngineFixture.h"

using engine::NextFrame;
using engine::Routine;
using engine::WaitRealSeconds;
using engine::WaitSeconds;
using engine::WaitUntil;

namespace {

// Runs coroutines on a component and checks when each one resumes or ends. startRoutine runs the
// body up to its first wait, and later frames of the engine carry it on from there, so the tests
// start a routine, tick, and look at variables the body has changed. Host gives the routines an
// owner, whose state decides whether they may start and go on. The bodies are lambdas held in
// local variables, because a coroutine made from a capturing lambda reaches its captures through
// the lambda object, which must outlive it.
class Host : public engine::Component {};

// Sets a flag when its frame is destroyed: proves no frame is left behind.
struct FrameGuard {
    // Shared with the test, so the flag can still be read once the coroutine frame that held the
    // guard is gone.
    std::shared_ptr<bool> destroyed;
    ~FrameGuard() { *destroyed = true; }
};

class RoutineTest : public vyrtest::EngineTest {
protected:
    Host* host = engine.createObject("Host")->addComponent<Host>();
    std::vector<std::string> steps;
};

TEST_F(RoutineTest, RunsToItsFirstWaitAtOnceThenOncePerFrame) {
    auto r = [this]() -> Routine {
        steps.push_back("begin");
        co_await NextFrame{};
        steps.push_back("frame1");
        co_await NextFrame{};
        steps.push_back("frame2");
    };
    auto h = host->startRoutine(r());
    EXPECT_EQ(steps, (std::vector<std::string>{"begin"}));
    tick();
    tick();
    EXPECT_EQ(steps, (std::vector<std::string>{"begin", "frame1", "frame2"}));
    // The second tick ran the body to its end, so the handle no longer counts as running.
    EXPECT_FALSE(host->isRunning(h));
}

TEST_F(RoutineTest, ScaledWaitFollowsTimeScaleAndRealWaitDoesNot) {
    bool scaledDone = false, realDone = false;
    auto scaled = [&]() -> Routine {
        co_await WaitSeconds{1.0};
        scaledDone = true;
    };
    auto real = [&]() -> Routine {
        co_await WaitRealSeconds{1.0};
        realDone = true;
    };
    host->startRoutine(scaled());
    host->startRoutine(real());
    engine.time().setTimeScale(0.0);
    // Eleven frames of 0.1 s give 1.1 s of real time, enough for the 1 s real wait, while a time
    // scale of zero gives the scaled wait nothing.
    frames(11, 0.1);
    EXPECT_TRUE(realDone);
    EXPECT_FALSE(scaledDone);
    engine.time().setTimeScale(1.0);
    frames(10, 0.1);
    EXPECT_TRUE(scaledDone);
}

TEST_F(RoutineTest, WaitUntilGoesOnAtOnceWhenTheConditionHolds) {
    int checks = 0;
    bool open = true, done = false;
    auto r = [&]() -> Routine {
        co_await WaitUntil{[&] {
            ++checks;
            return open;
        }};
        done = true;
    };
    host->startRoutine(r());
    // No tick has run yet: a condition that already holds lets the routine finish inside
    // startRoutine.
    EXPECT_TRUE(done);
    EXPECT_EQ(checks, 1);

    open = false;
    done = false;
    checks = 0;
    host->startRoutine(r());
    frames(3);
    EXPECT_FALSE(done);
    EXPECT_EQ(checks, 4) << "once at the call, then once per frame";
    open = true;
    tick();
    EXPECT_TRUE(done);
}

TEST_F(RoutineTest, CapturingLambdaTemporaryInsideCoAwaitIsDestroyedOnce) {
    // Regression: a compiler that destroys this temporary twice corrupts the
    // shared count (seen with GCC 12; the build uses clang).
    auto shared = std::make_shared<int>(0);
    // The pointer is a parameter, not a capture, so the coroutine frame keeps its own copy, and
    // the wait condition holds another.
    auto r = [](std::shared_ptr<int> p) -> Routine { co_await WaitUntil{[p] { return *p > 0; }}; };
    host->startRoutine(r(shared));
    tick();
    *shared = 1;
    frames(2);
    // Only the test's own pointer is left, so the frame and the condition have each released their
    // copy exactly once.
    EXPECT_EQ(shared.use_count(), 1);
}

TEST_F(RoutineTest, NestedRoutineRunsOnTheOuterScheduleAndResumesIt) {
    auto inner = [&]() -> Routine {
        steps.push_back("inner.begin");
        co_await NextFrame{};
        steps.push_back("inner.end");
    };
    auto outer = [&]() -> Routine {
        steps.push_back("outer.begin");
        co_await inner();
        steps.push_back("outer.after");
        co_await NextFrame{};
        steps.push_back("outer.end");
    };
    host->startRoutine(outer());
    tick();
    // The inner routine begins within the start call, with no frame in between. When it ends
    // during the first tick, the outer one goes on in that same tick.
    EXPECT_EQ(steps, (std::vector<std::string>{"outer.begin", "inner.begin", "inner.end", "outer.after"}));
    tick();
    EXPECT_EQ(steps.back(), "outer.end");
}

TEST_F(RoutineTest, AsyncOperationCompletedOnAnotherThreadResumesOnTheMainThread) {
    auto [op, done] = engine::makeAsync<int>(engine.mainThread());
    std::thread::id resumedOn;
    int got = 0;
    auto r = [&, op = op]() -> Routine {
        got = co_await op;
        resumedOn = std::this_thread::get_id();
    };
    host->startRoutine(r());
    std::thread worker([done = done] { done.complete(42); });
    // Joining first makes sure the completion has already happened, so the zero checked next shows
    // that the result waits for the main thread to run a frame.
    worker.join();
    EXPECT_EQ(got, 0) << "nothing happens off the main thread";
    // Ticking is what delivers the result, so the test ticks until the value arrives.
    ASSERT_TRUE(tickUntilReal([&] { return got == 42; }));
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
}

TEST_F(RoutineTest, WorkerPoolResultsComeBackThroughTheQueue) {
    int got = 0;
    // The function runs on a worker, and its return value becomes the result of co_await on the
    // queue passed in.
    auto r = [&]() -> Routine { got = co_await engine.workers().run(engine.mainThread(), [] { return 7 * 6; }); };
    host->startRoutine(r());
    ASSERT_TRUE(tickUntilReal([&] { return got == 42; }));
}

struct EndCase {
    const char* name;
    // One way of ending a routine. The parameters cover what the different ways need, and each
    // case uses just some of them.
    std::function<void(engine::Engine&, Host*, engine::RoutineHandle)> end;
};

class RoutineEndTest : public RoutineTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(RoutineEndTest, EndingMidWaitDestroysTheWholeFrameChain) {
    auto destroyed = std::make_shared<bool>(false);
    bool resumed = false;
    auto inner = [&, destroyed]() -> Routine {
        // Sits in the inner frame, so the flag shows that ending the outer routine also destroys
        // the one it awaits.
        FrameGuard guard{destroyed};
        // Far longer than the few frames run here, so the routine is sure to be suspended here
        // when it is ended.
        co_await WaitSeconds{100};
        resumed = true;
    };
    auto outer = [&]() -> Routine {
        co_await inner();
        resumed = true;
    };
    auto h = host->startRoutine(outer());
    tick();
    ASSERT_TRUE(host->isRunning(h));
    GetParam().end(engine, host, h);
    // Gives a deferred destroy its flush, and would resume a routine that had wrongly survived.
    frames(2);
    EXPECT_TRUE(*destroyed);
    EXPECT_FALSE(resumed);
    EXPECT_EQ(engine.routines().runningCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RoutineEndTest,
    ::testing::Values(
        EndCase{"stopByHandle", [](engine::Engine&, Host* h, engine::RoutineHandle r) { h->stopRoutine(r); }},
        EndCase{"stopAll", [](engine::Engine&, Host* h, engine::RoutineHandle) { h->stopAllRoutines(); }},
        EndCase{"ownerDestroyed", [](engine::Engine& e, Host* h, engine::RoutineHandle) { e.destroy(h); }},
        EndCase{"objectDestroyedNow",
                [](engine::Engine& e, Host* h, engine::RoutineHandle) { e.destroyImmediate(&h->object()); }},
        EndCase{"objectDeactivated",
                [](engine::Engine&, Host* h, engine::RoutineHandle) { h->object().setActive(false); }},
        EndCase{"parentDeactivated",
                [](engine::Engine& e, Host* h, engine::RoutineHandle) {
                    engine::SceneObject* p = e.createObject("Parent");
                    // The host's own active flag is not changed in this case; the inactive parent
                    // alone must end the routine.
                    h->object().setParent(p);
                    p->setActive(false);
                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, DisablingTheComponentAloneKeepsItsRoutines) {
    int n = 0;
    auto r = [&]() -> Routine {
        for (;;) {
            ++n;
            co_await NextFrame{};
        }
    };
    host->startRoutine(r());
    host->setEnabled(false);
    frames(3);
    // One count from the start call and one from each of the three frames.
    EXPECT_EQ(n, 4);
}

TEST_F(RoutineTest, InactiveObjectRefusesToStartARoutine) {
    host->object().setActive(false);
    bool ran = false;
    auto r = [&]() -> Routine {
        ran = true;
        co_return;
    };
    // The refusal comes back as an empty handle, and the body does not run even up to its first
    // wait.
    EXPECT_TRUE(host->startRoutine(r()).empty());
    EXPECT_FALSE(ran);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "inactive"));
}

TEST_F(RoutineTest, RoutineMayStopItselfOrDestroyItsOwner) {
    engine::RoutineHandle self;
    bool after = false;
    auto stopper = [&]() -> Routine {
        // This wait is needed: self is assigned when startRoutine returns, so the body must not
        // use it during the start call.
        co_await NextFrame{};
        // Stopping does not cut off the running body; it carries on to the next wait and is not
        // resumed from there.
        host->stopRoutine(self);
        co_await NextFrame{};
        after = true;
    };
    self = host->startRoutine(stopper());
    frames(3);
    EXPECT_FALSE(after);

    auto killer = [&]() -> Routine {
        co_await NextFrame{};
        // Destroys the host in the middle of its own routine. As above, the body reaches its next
        // wait and goes no further.
        engine.destroyImmediate(&host->object());
        co_await NextFrame{};
        after = true;
    };
    host->startRoutine(killer());
    frames(3);
    EXPECT_FALSE(after);
    EXPECT_EQ(engine.routines().runningCount(), 0u);
}

TEST_F(RoutineTest, UnhandledExceptionIsLoggedAndEndsThatRoutineOnly) {
    int other = 0;
    auto thrower = [&]() -> Routine {
        co_await NextFrame{};
        throw std::runtime_error("boom");
    };
    auto outer = [&]() -> Routine {
        co_await thrower();
        // Large enough to spoil the expected count of 4 if the outer routine were resumed.
        other = -100;  // never: the exception ends the whole routine
    };
    auto counter = [&]() -> Routine {
        for (;;) {
            ++other;
            co_await NextFrame{};
        }
    };
    host->startRoutine(outer());
    host->startRoutine(counter());
    frames(3);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "boom"));
    // The counter adds one at the start and one in each of three frames, so the other routine's
    // failure cost it no turn.
    EXPECT_EQ(other, 4);
    EXPECT_EQ(engine.routines().runningCount(), 1u);
}

}  // namespace
