// The singleton rules: first found is accepted, later copies destroy
// themselves at creation, a read with no instance creates one.
#include <gtest/gtest.h>

#include "app/BaseMonoSingleton.h"
#include "support/EngineFixture.h"

namespace {

// Tries the singleton base class with a small component: creation on demand, acceptance of one
// added to the scene, refusal of a copy, and destruction. The static count goes up once per
// accepted instance, which tells a real creation from a repeated read. It outlives each test, so
// the fixture sets it back to zero.
class Counter : public app::BaseMonoSingleton<Counter> {
public:
    int value = 0;
    static inline int created = 0;

protected:
    void OnSingletonCreate() override { ++created; }
};

class SingletonTest : public vyrtest::EngineTest {
protected:
    SingletonTest() { Counter::created = 0; }
};

TEST_F(SingletonTest, ReadWithoutInstanceCreatesANamedObject) {
    Counter* c = Counter::instance();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->object().name(), "Counter(Singleton)");
    EXPECT_EQ(Counter::instance(), c);
    EXPECT_EQ(Counter::created, 1);
}

TEST_F(SingletonTest, FirstInSceneIsAcceptedAndACopyDestroysItsObjectAtOnce) {
    engine::SceneObject* first = engine.createObject("Holder");
    Counter* accepted = first->addComponent<Counter>();
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(first->name(), "Holder(Singleton)");
    // Marks this instance: a newly made one would hold 0.
    accepted->value = 7;

    engine::SceneObject* copyObject = engine.createObject("Copy");
    // Taken before the component is added, because the plain pointer dangles once the copy has
    // destroyed its object, while the Ref turns false.
    engine::Ref<engine::SceneObject> copyRef(copyObject);
    EXPECT_EQ(copyObject->addComponent<Counter>(), nullptr);
    EXPECT_FALSE(copyRef) << "the copy's whole object is gone at once";
    EXPECT_EQ(Counter::instance(), accepted);
    EXPECT_EQ(Counter::instance()->value, 7);
    EXPECT_EQ(Counter::created, 1) << "the copy ran no creation step";
}

TEST_F(SingletonTest, DestroyingTheInstanceClearsItAndTheNextReadMakesAnother) {
    Counter* c = Counter::instance();
    engine::Ref<Counter> ref(c);
    engine.destroyImmediate(&c->object());
    EXPECT_FALSE(ref);
    // Asked with hasInstance, since a call to instance() would create the next one at this point.
    EXPECT_FALSE(Counter::hasInstance());
    tick();
    Counter* again = Counter::instance();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Counter::created, 2);
}

}  // namespace
