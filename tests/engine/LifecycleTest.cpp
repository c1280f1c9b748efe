// Lifecycle order of components, recorded as whole logs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/EngineFixture.h"

using engine::Component;
using engine::SceneObject;

namespace {

using CallLog = std::vector<std::string>;

// Records component hooks as "tag.hook" strings in one shared vector, so a test can compare the
// exact order of a whole run with a literal list. The fixture owns that vector and hands it to
// each recorder or sink, and step() advances the engine by one frame that holds one fixed step.
// Small component types that override hooks in different ways write to the same log through
// LogSink. The later tests use the same engine fixture for time, hierarchy, transforms and events,
// mostly without the log.
class Recorder : public Component {
public:
    // The log is shared: the engine (and these hooks) may outlive the test body.
    Recorder(std::shared_ptr<CallLog> log, std::string tag)
        : logPtr_(std::move(log)), log_(*logPtr_), tag_(std::move(tag)) {}
    // Runs inside onUpdate, after the update entry is logged, so a test can add or destroy
    // components in the middle of the update pass.
    std::function<void()> onUpdateDo;

protected:
    void onCreate() override { log_.push_back(tag_ + ".create"); }
    void onEnable() override { log_.push_back(tag_ + ".enable"); }
    void onStart() override { log_.push_back(tag_ + ".start"); }
    void onFixedUpdate() override { log_.push_back(tag_ + ".fixed"); }
    void onUpdate() override {
        log_.push_back(tag_ + ".update");
        if (onUpdateDo) onUpdateDo();
    }
    void onLateUpdate() override { log_.push_back(tag_ + ".late"); }
    void onDisable() override { log_.push_back(tag_ + ".disable"); }
    void onDestroy() override { log_.push_back(tag_ + ".destroy"); }

private:
    // Must stay declared before log_: members are initialized in declaration order, and log_ is
    // bound to the vector this pointer owns.
    std::shared_ptr<CallLog> logPtr_;
    CallLog& log_;
    std::string tag_;
};

class LifecycleTest : public vyrtest::EngineTest {
protected:
    std::shared_ptr<CallLog> log_ = std::make_shared<CallLog>();
    // Refers to the vector owned by log_, which therefore has to be declared first.
    CallLog& calls = *log_;
    // Frames of exactly one fixed step, so every frame logs one "fixed".
    void step() { tick(0.02); }
};

TEST_F(LifecycleTest, FullLifeOfOneComponent) {
    SceneObject* o = engine.createObject("A");
    auto* a = o->addComponent<Recorder>(log_, "a");
    step();
    step();
    // The disable is logged at once, and the step that follows adds nothing to the log. Enabling
    // again logs "enable" but no second "create" or "start".
    a->setEnabled(false);
    step();
    a->setEnabled(true);
    engine.destroy(o);
    EXPECT_EQ(calls.back(), "a.enable") << "deferred destroy runs nothing before the flush";
    step();
    // The first step holds start, fixed, update and late, the second the last three. The final
    // step still runs a full frame before the flush logs disable and destroy.
    EXPECT_EQ(calls,
              (CallLog{"a.create", "a.enable", "a.start", "a.fixed", "a.update", "a.late", "a.fixed", "a.update",
                       "a.late", "a.disable", "a.enable", "a.fixed", "a.update", "a.late", "a.disable", "a.destroy"}));
}

// The frame's passes skip hooks a component type leaves alone; every way of
// overriding one must still run it.
struct LogSink {
    std::shared_ptr<CallLog> log;
    void add(const std::string& what) const { log->push_back(what); }
};
class PrivateOverride : public Component {
public:
    explicit PrivateOverride(LogSink s) : sink(std::move(s)) {}
    LogSink sink;

private:
    void onLateUpdate() override { sink.add("private.late"); }
};
class PublicOverride : public Component {
public:
    explicit PublicOverride(LogSink s) : sink(std::move(s)) {}
    void onFixedUpdate() override { sink.add("public.fixed"); }
    LogSink sink;
};
class MiddleBase : public Component {
public:
    explicit MiddleBase(LogSink s) : sink(std::move(s)) {}
    LogSink sink;

protected:
    void onUpdate() override { sink.add("middle.update"); }
};
// Has no override of its own, so the update hook must be found in the base class, not just in the
// component's own type.
class InheritsOverride : public MiddleBase {
public:
    using MiddleBase::MiddleBase;
};
class CallsBaseToo : public MiddleBase {
public:
    using MiddleBase::MiddleBase;

protected:
    // Logs two entries per update, the base one first, which tells it apart from InheritsOverride
    // in the expected frame.
    void onUpdate() override {
        MiddleBase::onUpdate();
        sink.add("derived.update");
    }
};
class NoHooks : public Component {};

TEST_F(LifecycleTest, EveryWayOfOverridingAFrameHookRunsIt) {
    LogSink sink{log_};
    SceneObject* o = engine.createObject("A");
    o->addComponent<NoHooks>();
    o->addComponent<PrivateOverride>(sink);
    o->addComponent<PublicOverride>(sink);
    o->addComponent<InheritsOverride>(sink);
    o->addComponent<CallsBaseToo>(sink);
    step();
    step();
    // Each pass visits all components before the next pass begins, so the order follows the hooks
    // and not the order of adding: PrivateOverride was added before PublicOverride but logs last.
    // The first "middle.update" comes from InheritsOverride, the second from CallsBaseToo.
    const CallLog frame{"public.fixed", "middle.update", "middle.update", "derived.update", "private.late"};
    CallLog twice = frame;
    twice.insert(twice.end(), frame.begin(), frame.end());
    EXPECT_EQ(calls, twice);
}

// A pass that no live component needs is skipped: it must come back with the
// first component that needs it, stop with the last one, and a component
// still waiting for onStart must not be forgotten while others start.
TEST_F(LifecycleTest, APassComesBackWithItsFirstUserAndStopsWithTheLast) {
    LogSink sink{log_};
    engine.createObject("None")->addComponent<NoHooks>();
    SceneObject* waiting = engine.createObject("Waiting");
    // Deactivated before the recorder is added, so not even onCreate runs until the object is
    // activated near the end of the test.
    waiting->setActive(false);
    waiting->addComponent<Recorder>(log_, "w");
    step();
    EXPECT_TRUE(calls.empty());

    SceneObject* late = engine.createObject("Late");
    late->addComponent<PrivateOverride>(sink);
    step();
    // Removes the last user of the late pass at once, so the next step must log nothing.
    engine.destroyImmediate(late);
    step();
    // The first component here to need the fixed pass, added after several frames have run without
    // it.
    auto* fixed = engine.createObject("Fixed")->addComponent<PublicOverride>(sink);
    step();
    engine.destroy(fixed);
    step();  // still runs: a deferred destroy goes in the flush
    step();
    // The waiting recorder has sat through every frame so far. Its create, enable and start must
    // all still come, followed by the full set of passes in the same step.
    waiting->setActive(true);
    step();
    EXPECT_EQ(calls, (CallLog{"private.late", "public.fixed", "public.fixed", "w.create", "w.enable", "w.start",
                              "w.fixed", "w.update", "w.late"}));
}

TEST_F(LifecycleTest, InactiveObjectCreatesNothingUntilActivated) {
    SceneObject* parent = engine.createObject("P");
    // The child itself stays active; an inactive parent is enough to hold back its component's
    // onCreate.
    parent->setActive(false);
    SceneObject* child = engine.createObject("C", parent);
    child->addComponent<Recorder>(log_, "c");
    step();
    EXPECT_TRUE(calls.empty());
    parent->setActive(true);
    step();
    // Deactivating the parent logs the child's disable right away, without a further step and
    // without a destroy.
    parent->setActive(false);
    EXPECT_EQ(calls, (CallLog{"c.create", "c.enable", "c.start", "c.fixed", "c.update", "c.late", "c.disable"}));
}

TEST_F(LifecycleTest, ConstructionScopeCreatesAfterTheWholeHierarchyIsBuilt) {
    {
        // Holds back onCreate and onEnable until the scope closes. Without it "root.create" would
        // come before "built", and a root's onCreate could run before its children exist.
        engine::ConstructionScope scope(engine);
        SceneObject* root = engine.createObject("Root");
        root->addComponent<Recorder>(log_, "root");
        SceneObject* kid = engine.createObject("Kid", root);
        kid->addComponent<Recorder>(log_, "kid");
        calls.push_back("built");
    }
    // The root is both created and enabled before the kid is created; the two hooks are not
    // separate passes over the hierarchy.
    EXPECT_EQ(calls, (CallLog{"built", "root.create", "root.enable", "kid.create", "kid.enable"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
    SceneObject* o = engine.createObject("A");
    auto* a = o->addComponent<Recorder>(log_, "a");
    step();
    calls.clear();
    a->onUpdateDo = [&] {
        o->addComponent<Recorder>(log_, "b");
        a->onUpdateDo = nullptr;
    };
    step();
    step();
    // The new component gets create and enable inside the running update pass, but it misses that
    // frame's late pass because it has not started. Its start opens the next frame, ahead of the
    // fixed pass, and from then on it runs after "a" in each pass.
    EXPECT_EQ(calls, (CallLog{"a.fixed", "a.update", "b.create", "b.enable", "a.late", "b.start", "a.fixed", "b.fixed",
                              "a.update", "b.update", "a.late", "b.late"}));
}

TEST_F(LifecycleTest, DestroyedDuringUpdateIsSkippedAndReadsAsNone) {
    SceneObject* victimObject = engine.createObject("Victim");
    SceneObject* killerObject = engine.createObject("Killer");
    // Added before the victim, so its update comes first even though the victim's object was
    // created earlier. In the other order the victim would have logged an update before it was
    // destroyed.
    auto* killer = killerObject->addComponent<Recorder>(log_, "killer");
    auto* victim = victimObject->addComponent<Recorder>(log_, "victim");
    step();
    calls.clear();
    engine::Ref<Recorder> ref(victim);
    killer->onUpdateDo = [&] { engine.destroyImmediate(victimObject); };
    step();
    EXPECT_FALSE(ref);
    // The victim had its fixed hook before the kill. Afterwards it logs disable and destroy inside
    // the killer's update, and neither update nor late follows.
    EXPECT_EQ(calls, (CallLog{"killer.fixed", "victim.fixed", "killer.update", "victim.disable", "victim.destroy",
                              "killer.late"}));
}

TEST_F(LifecycleTest, DeferredDestroyKeepsTheObjectUntilTheEndOfTheFrame) {
    SceneObject* o = engine.createObject("A");
    o->addComponent<Recorder>(log_, "a");
    engine::Ref<SceneObject> ref(o);
    engine.destroy(o);
    EXPECT_TRUE(ref) << "still found by code later in the frame";
    step();
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyOrderIsPerObjectParentFirst) {
    SceneObject* p = engine.createObject("P");
    p->addComponent<Recorder>(log_, "p1");
    p->addComponent<Recorder>(log_, "p2");
    SceneObject* c = engine.createObject("C", p);
    c->addComponent<Recorder>(log_, "c");
    calls.clear();
    engine.destroyImmediate(p);
    // All components of one object are disabled before the first of them is destroyed, and the
    // parent is finished before its child begins.
    EXPECT_EQ(calls, (CallLog{"p1.disable", "p2.disable", "p1.destroy", "p2.destroy", "c.disable", "c.destroy"}));
}

struct FixedStepCase {
    const char* name;
    double frameSeconds;
    // Whole steps of 0.02 s that fit in the frame: 0.1 s gives 5, and 0.01 s gives none.
    int expectedSteps;
};

class FixedStepTest : public vyrtest::EngineTest, public ::testing::WithParamInterface<FixedStepCase> {};

TEST_P(FixedStepTest, CatchesUpWithinTheMaximumFrame) {
    auto log_ = std::make_shared<CallLog>();
    CallLog& calls = *log_;
    engine.createObject("A")->addComponent<Recorder>(log_, "a");
    // A frame of no length gets onStart out of the way, so the measured tick counts the fixed
    // steps of its own duration.
    tick(0.0);  // start
    calls.clear();
    tick(GetParam().frameSeconds);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "a.fixed"), GetParam().expectedSteps);
}

INSTANTIATE_TEST_SUITE_P(Frames, FixedStepTest,
                         ::testing::Values(FixedStepCase{"short", 0.01, 0}, FixedStepCase{"oneStep", 0.02, 1},
                                           FixedStepCase{"five", 0.1, 5},
                                           // Long frames are cut to 1/3 s: at most 16 steps.
                                           FixedStepCase{"hitch", 2.0, 16}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, TimeScaleSlowsGameTimeNotRealTime) {
    engine.time().setTimeScale(0.5);
    // Ten frames of 0.1 s make 1.0 s of unscaled time, and half of that, 0.5 s, of game time.
    frames(10, 0.1);
    EXPECT_NEAR(engine.time().time(), 0.5, 1e-9);
    EXPECT_NEAR(engine.time().unscaledTime(), 1.0, 1e-9);
    EXPECT_NEAR(engine.time().realtimeSinceStartup(), 1.0, 1e-9);
    EXPECT_EQ(engine.time().frameCount(), 10);
}

TEST_F(LifecycleTest, HierarchyFindsAndReordersChildren) {
    SceneObject* root = engine.createObject("Root");
    SceneObject* a = engine.createObject("A", root);
    SceneObject* b = engine.createObject("B", root);
    engine.createObject("Leaf", b);
    EXPECT_EQ(root->find("B/Leaf")->name(), "Leaf");
    EXPECT_EQ(root->find("B/Nope"), nullptr);
    EXPECT_EQ(engine.findObject("Root/B/Leaf"), root->find("B/Leaf"));
    // Moves B ahead of A, so A's index goes from 0 to 1.
    b->setAsFirstSibling();
    EXPECT_EQ(root->child(0), b);
    EXPECT_EQ(a->siblingIndex(), 1u);
    // Root keeps B as its one direct child, while A is now a grandchild. isChildOf still holds, so
    // it looks at the whole parent chain.
    a->setParent(b);
    EXPECT_EQ(root->childCount(), 1u);
    EXPECT_TRUE(a->isChildOf(root));
    engine::CheckCapture checks;
    root->setParent(a);  // would be a cycle: refused
    EXPECT_EQ(root->parent(), nullptr);
    EXPECT_EQ(checks.count(), 1u);
}

TEST_F(LifecycleTest, WorldTransformFollowsTheParentChain) {
    SceneObject* p = engine.createObject("P");
    SceneObject* c = engine.createObject("C", p);
    p->transform().setLocalPosition({10, 0, 0});
    p->transform().setLocalScale({2, 2, 2});
    c->transform().setLocalPosition({1, 0, 0});
    // The parent's scale applies to the child's offset before the parent's position is added: 10 +
    // 2 * 1 = 12.
    EXPECT_NEAR(c->transform().position().x, 12.0f, 1e-5);
    // Setting a world position works back through the parent: (0 - 10) / 2 = -5 in local terms.
    c->transform().setPosition({0, 0, 0});
    EXPECT_NEAR(c->transform().localPosition().x, -5.0f, 1e-5);
    // With keepWorld the local values are recomputed for the new parent, so the object stays at
    // world x 0 instead of jumping to its old local x of -5.
    c->setParent(nullptr, /*keepWorld=*/true);
    EXPECT_NEAR(c->transform().position().x, 0.0f, 1e-5);
}

TEST_F(LifecycleTest, EventHandlersMayUnsubscribeWhileInvoked) {
    engine::Event<int> ev;
    std::vector<int> seen;
    // Captured by reference, because the first handler needs an id that exists only after the
    // second subscription.
    engine::SubscriptionId second = 0;
    ev.subscribe([&](int v) {
        seen.push_back(v);
        ev.unsubscribe(second);
    });
    second = ev.subscribe([&](int v) { seen.push_back(100 + v); });
    // The first handler removes the second before its turn, so 101 is not recorded. On the next
    // call the same unsubscribe finds nothing to remove and must do no harm.
    ev.invoke(1);
    ev.invoke(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    {
        // While the scope lasts, 3 is recorded by both handlers, as 3 and then 30. After it
        // closes, 4 arrives once.
        engine::ScopedSubscription<int> scoped(ev, [&](int v) { seen.push_back(v * 10); });
        ev.invoke(3);
    }
    ev.invoke(4);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 30, 4}));
}

}  // namespace
