// Scene changes through the scene manager: the mask fade, the refusal of a
// second load, and the refresh event.
#include <gtest/gtest.h>

#include "app/GameSceneManagerForVyrSpace.h"
#include "support/AppFixture.h"

namespace {

// Changes scenes through the manager's static functions and watches the mask's opacity, the active
// scene and the refresh event. An asynchronous load fades the mask to opaque, swaps the scenes,
// fades out again and then raises the event. The fixture collects each event's scene name, so a
// test can wait for one or show that none came.
class SceneManagerTest : public vyrtest::AppTest {
protected:
    std::vector<std::string> refreshed;
    // Declared after the vector on purpose: members are destroyed in reverse order, so the
    // subscription goes before the list its callback writes to.
    engine::ScopedSubscription<const std::string&> sub{GameSceneManager::ActionSceneRefresh,
                                                       [this](const std::string& s) { refreshed.push_back(s); }};

    // Returns null, besides failing the test, when the manager is of another type, so a caller
    // that uses the pointer has to check it first.
    GameSceneManagerForVyrSpace* startMain() {
        engine.scenes().loadScene("VyrSpace");
        tick();
        auto* m = dynamic_cast<GameSceneManagerForVyrSpace*>(GameSceneManager::instance());
        EXPECT_NE(m, nullptr);
        return m;
    }
};

TEST_F(SceneManagerTest, FadeFromZeroTakesAThirdOfASecondPlusOneFrame) {
    auto* m = startMain();
    ASSERT_NE(m, nullptr);
    ASSERT_FLOAT_EQ(m->colorA, 0.0f);
    // The fade runs at 3 per second, and 3 / 12 gives the quarter step. Another duration would
    // change the number of frames expected below.
    const double dt = 1.0 / 12.0;  // 0.25 opacity per frame, exact in float
    tick(dt);                      // so the last frame's duration is dt too
    GameSceneManager::LoadSceneAsync("VyrFilm");
    EXPECT_EQ(GameSceneManager::loadingSceneName, "VyrFilm");
    int framesToOpaque = 0;
    // The bound of 100 lets the test fail on the count, and not hang, if the mask never gets
    // opaque.
    while (m->colorA < 1.0f && framesToOpaque < 100) {
        tick(dt);
        ++framesToOpaque;
    }
    // Four steps in all (1/3 s): one in the call itself, three in frames.
    EXPECT_EQ(framesToOpaque, 3);
    EXPECT_FLOAT_EQ(m->Image_SceneMask->alpha(), 1.0f);
    EXPECT_EQ(engine.activeScene().name(), "VyrSpace") << "the scene changes only once the mask is opaque";

    ASSERT_TRUE(tickUntil([&] { return !refreshed.empty(); }, 200, dt));
    EXPECT_EQ(refreshed, (std::vector<std::string>{"VyrFilm"}));
    EXPECT_EQ(engine.activeScene().name(), "VyrFilm");
    EXPECT_FLOAT_EQ(m->colorA, 0.0f) << "faded out again before the event";
    EXPECT_TRUE(GameSceneManager::loadingSceneName.empty());
    EXPECT_EQ(GameSceneManager::instance(), m) << "the manager survives the change";
}

TEST_F(SceneManagerTest, SecondLoadDuringOneIsRefusedWithTheFirstScenesName) {
    startMain();
    GameSceneManager::LoadSceneAsync("VyrFilm");
    // No frame has passed since the first call, so that load is still under way and its name is
    // the one in the warning.
    GameSceneManager::LoadSceneAsync("VyrPlayerLocal");
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "GameSceneManager.LoadSceneAsync==>VyrFilm:Loading……"));
    ASSERT_TRUE(tickUntil([&] { return !refreshed.empty(); }, 600));
    // These extra frames give the second load time to show up if it had been queued. The list
    // still has one entry, so a refused load is dropped and the caller has to ask again.
    frames(30);
    EXPECT_EQ(refreshed, (std::vector<std::string>{"VyrFilm"}));
}

TEST_F(SceneManagerTest, MaskAlreadyOpaqueStartsTheLoadAtOnce) {
    auto* m = startMain();
    // The opacity is kept twice, in the mask and in colorA, so both are set to agree.
    m->Image_SceneMask->setAlpha(1.0f);
    m->colorA = 1.0f;
    GameSceneManager::LoadSceneAsync("VyrFilm");
    // No fade frames: preparation, the 0.02 s progress wait, then the swap.
    frames(3);
    EXPECT_EQ(engine.activeScene().name(), "VyrFilm");
    EXPECT_LT(m->colorA, 1.0f) << "fading out has begun";
}

TEST_F(SceneManagerTest, PlainManagerWithoutMaskStillRaisesTheRefresh) {
    // Both scenes are registered with empty builders, so the manager found after the load was not
    // put there by either of them.
    engine.scenes().registerScene({"Bare", [](engine::Engine&) {}, {}});
    engine.scenes().registerScene({"Other", [](engine::Engine&) {}, {}});
    engine.scenes().loadScene("Bare");
    tick();
    GameSceneManager* plain = GameSceneManager::instance();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(dynamic_cast<GameSceneManagerForVyrSpace*>(plain), nullptr);
    // The name and the failed cast show that this is the plain manager, which has no mask to fade;
    // the load then needs at most the ten frames allowed below.
    EXPECT_EQ(plain->object().name(), "GameSceneManager(instance)");
    GameSceneManager::LoadSceneAsync("Other");
    ASSERT_TRUE(tickUntil([&] { return !refreshed.empty(); }, 10));
    EXPECT_EQ(refreshed.front(), "Other");
    EXPECT_EQ(plain->sceneName(), "Other");
}

TEST_F(SceneManagerTest, ImmediateLoadHasNoFadeAndNoRefresh) {
    startMain();
    GameSceneManager::LoadScene("VyrFilm");
    tick();
    EXPECT_EQ(engine.activeScene().name(), "VyrFilm");
    // Code that waits for the refresh event has to load with LoadSceneAsync, since this path does
    // not raise it.
    EXPECT_TRUE(refreshed.empty());
    EXPECT_TRUE(log.contains("GameSceneManager.LoadScene==>VyrFilm"));
}

}  // namespace
