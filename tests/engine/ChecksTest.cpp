// Misuse of the engine is loud in every build: each refused precondition
// logs one error whose message names the fix.
#include <gtest/gtest.h>

#include "engine/core/Check.h"
#include "support/EngineFixture.h"

namespace {

// Provokes refused calls on the engine and compares what gets reported. A CheckCapture made before
// the misuse collects the failures, so the test runs on and can read their count and text, then
// confirm that the engine's state did not change. The reference tests at the end use death tests
// instead, because a bad dereference ends the process.
class ChecksTest : public vyrtest::EngineTest {};

TEST_F(ChecksTest, ASecondEngineIsRefusedAndTheFirstStaysCurrent) {
    engine::CheckCapture checks;
    {
        // The inner scope ends the second engine before the outer checks, so both its construction
        // and its destruction are shown to leave current() alone.
        engine::ManualClock otherClock;
        engine::Engine second(otherClock);
        EXPECT_EQ(engine::Engine::current(), &engine);
    }
    EXPECT_EQ(engine::Engine::current(), &engine) << "the second engine's end took the first one's place";
    ASSERT_EQ(checks.count(), 1u);
    EXPECT_EQ(checks.failures()[0].message,
              "Engine: a second engine was made while one is alive; destroy the first engine before making another "
              "(tests make one per test)");
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Engine: a second engine was made"));
}

TEST_F(ChecksTest, AParentCycleIsRefusedWithAMessage) {
    engine::CheckCapture checks;
    engine::SceneObject* a = engine.createObject("A");
    engine::SceneObject* b = engine.createObject("B", a);
    engine::SceneObject* c = engine.createObject("C", b);
    // C sits under B, which sits under A, so this would close a loop. The next call is the
    // shortest loop, an object under itself, and counts as a second failure.
    a->setParent(c);
    a->setParent(a);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(c->parent(), b);
    ASSERT_EQ(checks.count(), 2u);
    EXPECT_EQ(checks.failures()[0].message,
              "SceneObject.setParent: \"A\" cannot become a child of \"C\", which is itself or one of its "
              "descendants; move that object out first (setParent(nullptr)) or pick another parent");
    EXPECT_TRUE(checks.contains("\"A\" cannot become a child of \"A\""));
    // The failure says where it was refused.
    EXPECT_NE(checks.failures()[0].where.find("SceneObject.cpp:"), std::string::npos);
}

TEST_F(ChecksTest, ACheckThatHoldsSaysNothing) {
    engine::CheckCapture checks;
    int evaluated = 0;
    // The increment inside the condition shows that the macro evaluates its expression exactly
    // once.
    EXPECT_TRUE(VYR_CHECK(++evaluated == 1, "never shown"));
    EXPECT_EQ(evaluated, 1);
    EXPECT_EQ(checks.count(), 0u);
    EXPECT_TRUE(log.lines().empty());
}

class Target : public engine::Object {
public:
    int value = 7;
};

using ChecksDeathTest = ::testing::Test;

TEST_F(ChecksDeathTest, DereferencingADestroyedTargetAbortsWithTheFix) {
    engine::Ref<Target> ref;
    {
        Target t;
        ref = engine::Ref<Target>(&t);
        EXPECT_EQ(ref->value, 7);
    }
    // get() is the way to test a reference whose target may be gone: it gives null where the
    // dereferences below abort.
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_DEATH((void)ref->value, "Ref: dereferenced a reference whose target is destroyed; test it first");
    // The expected text is a regular expression, so the parentheses of get() are escaped.
    EXPECT_DEATH((void)(*ref).value, "use ref.get\\(\\), which reads as null");
}

TEST_F(ChecksDeathTest, DereferencingAnEmptyReferenceAborts) {
    engine::Ref<Target> empty;
    EXPECT_DEATH((void)empty->value, "Ref: dereferenced an empty reference; set it before use");
}

}  // namespace
