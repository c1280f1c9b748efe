// Scene swaps: immediate and background loads, held activation, survivors.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/EngineFixture.h"

namespace {

// Registers scenes as build functions and checks what exists before and after a swap. A load
// request leaves the current scene in place until a later tick, so the tests tick and then look
// objects up by name. Marker counts destructions in a static, which shows that the old scene's
// components really were torn down.
class Marker : public engine::Component {
public:
    static inline int destroyed = 0;

protected:
    void onDestroy() override { ++destroyed; }
};

class SceneLoadTest : public vyrtest::EngineTest {
protected:
    void SetUp() override {
        // The counter is static and outlives each fixture, so a count from an earlier test has to
        // be cleared.
        Marker::destroyed = 0;
        // The order of registration sets the build index: First gets 0 and Second gets 1.
        engine.scenes().registerScene({"First",
                                       [](engine::Engine& e) { e.createObject("FirstRoot")->addComponent<Marker>(); },
                                       {}});
        engine.scenes().registerScene({"Second", [](engine::Engine& e) { e.createObject("SecondRoot"); }, {}});
    }
};

TEST_F(SceneLoadTest, ImmediateLoadSwapsAtTheNextFrameAndKeepsSurvivors) {
    ASSERT_TRUE(engine.scenes().loadScene("First"));
    tick();
    EXPECT_EQ(engine.activeScene().name(), "First");
    EXPECT_EQ(engine.activeScene().buildIndex(), 0);
    engine::SceneObject* keeper = engine.createObject("Keeper");
    // Takes the object out of the coming swap; without this it would belong to the scene being
    // unloaded.
    engine.markPersistent(keeper);
    engine::Ref<engine::SceneObject> keeperRef(keeper);

    engine.scenes().loadScene("Second");
    tick();
    EXPECT_EQ(engine.activeScene().name(), "Second");
    EXPECT_EQ(engine.activeScene().buildIndex(), 1);
    EXPECT_EQ(Marker::destroyed, 1);
    EXPECT_EQ(engine.findObject("FirstRoot"), nullptr);
    EXPECT_NE(engine.findObject("SecondRoot"), nullptr);
    EXPECT_TRUE(keeperRef);
}

TEST_F(SceneLoadTest, UnknownSceneIsAnErrorAndChangesNothing) {
    EXPECT_FALSE(engine.scenes().loadScene("Nowhere"));
    // The async form reports an unknown name with a null operation, so callers must test the
    // result before using it.
    EXPECT_EQ(engine.scenes().loadSceneAsync("Nowhere"), nullptr);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Nowhere"));
}

TEST_F(SceneLoadTest, HeldActivationStopsProgressAtNineTenths) {
    // Atomic because the preparation step reads it on another thread while the test writes it
    // here.
    std::atomic<bool> release{false};
    engine.scenes().registerScene({"Heavy", [](engine::Engine& e) { e.createObject("HeavyRoot"); },
                                   [&](engine::ScenePreparation& p) {
                                       p.report(0.5f);
                                       while (!release) std::this_thread::yield();
                                       p.report(1.0f);
                                   }});
    auto op = engine.scenes().loadSceneAsync("Heavy");
    op->allowSceneActivation = false;
    // Preparation fills the first nine tenths of the progress, so a report of 0.5 shows as 0.5 *
    // 0.9 = 0.45.
    ASSERT_TRUE(tickUntilReal([&] { return op->progress() >= 0.45f; }));
    EXPECT_LT(op->progress(), 0.9f);
    release = true;
    ASSERT_TRUE(tickUntilReal([&] { return op->progress() >= 0.9f; }));
    // Extra frames show that the finished load stays held: progress rests at 0.9 and the scene's
    // objects are not built.
    frames(5);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(engine.findObject("HeavyRoot"), nullptr);
    op->allowSceneActivation = true;
    // One tick after the hold is lifted is enough to build the scene and complete the operation.
    tick();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_NE(engine.findObject("HeavyRoot"), nullptr);
}

TEST_F(SceneLoadTest, TemplatesInstantiateByPathAndUnknownPathsLog) {
    // The function builds the hierarchy under the given parent and returns its root, which
    // instantiate hands back to the caller.
    engine.resources().registerTemplate("Prefabs/Thing", [](engine::Engine& e, engine::SceneObject* parent) {
        engine::SceneObject* root = e.createObject("Thing", parent);
        e.createObject("Part", root);
        return root;
    });
    engine::SceneObject* holder = engine.createObject("Holder");
    engine::SceneObject* made = engine.resources().instantiate("Prefabs/Thing", holder);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->parent(), holder);
    EXPECT_NE(made->find("Part"), nullptr);
    EXPECT_EQ(engine.resources().instantiate("Prefabs/Missing"), nullptr);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Prefabs/Missing"));
}

}  // namespace
