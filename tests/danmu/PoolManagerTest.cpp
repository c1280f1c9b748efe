// The object pool: reuse of inactive objects by name, creation from
// templates, trimming.
#include <gtest/gtest.h>

#include "engine/core/PoolManager.h"
#include "support/EngineFixture.h"

namespace {

class PoolTest : public vyrtest::EngineTest {
protected:
    engine::PoolManager pool;
    PoolTest() {
        engine.resources().registerTemplate("Prefabs/Danmu", [](engine::Engine& e, engine::SceneObject* parent) {
            return e.createObject("Danmu", parent);
        });
        engine.resources().registerTemplate("Prefabs/Tile", [](engine::Engine& e, engine::SceneObject* parent) {
            return e.createObject("Tile", parent);
        });
    }
};

TEST_F(PoolTest, ReusesOnlyAnInactiveObjectOfTheSameName) {
    engine::SceneObject* a = pool.CreatObj("Prefabs/", "Danmu");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name(), "Danmu(Clone)");
    EXPECT_EQ(a->parent(), nullptr);
    // The recycled tile is the one inactive entry when b is requested, so a pool that ignored
    // names would hand it out here.
    engine::SceneObject* tile = pool.CreatObj("Prefabs/", "Tile");
    pool.Recycle(tile);
    engine::SceneObject* b = pool.CreatObj("Prefabs/", "Danmu");
    EXPECT_NE(b, a) << "every Danmu is active: a new one";
    pool.Recycle(a);
    EXPECT_EQ(pool.CreatObj("Prefabs/", "Danmu"), a);
    EXPECT_TRUE(a->activeSelf());
    // Reuse adds no entry: the three are a, the tile and b.
    EXPECT_EQ(pool.pools.size(), 3u);
}

TEST_F(PoolTest, RecycleAllKeepsTheFirstHundredInactive) {
    // A Ref tests false once its object is destroyed, which lets the loop below check the 20
    // surplus objects without touching freed memory.
    std::vector<engine::Ref<engine::SceneObject>> made;
    for (int i = 0; i < 120; ++i) made.emplace_back(pool.CreatObj("Prefabs/", "Danmu"));
    pool.RecycleAll();
    ASSERT_EQ(pool.pools.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(pool.pools[i], made[i]);
        EXPECT_FALSE(made[i]->activeSelf());
    }
    for (int i = 100; i < 120; ++i) EXPECT_FALSE(made[i]) << "destroyed at once";
}

TEST_F(PoolTest, UnknownTemplateLogsAndReturnsNone) {
    EXPECT_EQ(pool.CreatObj("Prefabs/", "Nothing"), nullptr);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "PoolManager LogError=>no template,Prefabs/,Nothing"));
    // A failed creation must not leave a null entry behind, or later searches through the pool
    // would meet it.
    EXPECT_TRUE(pool.pools.empty());
}

TEST_F(PoolTest, ObjectDestroyedElsewhereIsSkipped) {
    engine::SceneObject* a = pool.CreatObj("Prefabs/", "Danmu");
    pool.Recycle(a);
    // The object dies while it is inactive, just when it would be the candidate for reuse.
    // CreatObj has to pass over the dead entry and return a live, active object, and the closing
    // RecycleAll has to cope with the same pool.
    engine.destroyImmediate(a);
    engine::SceneObject* b = pool.CreatObj("Prefabs/", "Danmu");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->activeSelf());
    pool.RecycleAll();
}

}  // namespace
