// Hints, the loading indicator and the no-network badge.
#include <gtest/gtest.h>

#include "app/AnimLoading.h"
#include "app/GameHintManager.h"
#include "app/NetworkStateCtrl.h"
#include "app/VyrSpaceConfig.h"
#include "support/AppFixture.h"

namespace {

// Drives the overlay components frame by frame and reads their colour, text and active state after
// the steps. The hint manager and its label are wired by hand, the loading indicator comes from
// its registered template, and the badge follows the configuration object's network flag, whose
// probe the test replaces. Time moves by the durations passed to tick and frames, so fades can be
// checked step by step.
class OverlaysTest : public vyrtest::AppTest {
protected:
    GameHintManager* hints = nullptr;
    engine::ui::Text* label = nullptr;

    // Called by the tests themselves and not by the fixture, so that one of them can look at the
    // state before a manager exists.
    void makeHints() {
        engine::SceneObject* o = engine.createObject("Hints");
        hints = o->addComponent<GameHintManager>();
        label = engine.createObject("Text_HintInfo", o)->addComponent<engine::ui::Text>();
        hints->Text_HintInfo = label;
    }
};

TEST_F(OverlaysTest, HintInstanceIsFoundNotCreated) {
    EXPECT_EQ(GameHintManager::instance(), nullptr);
    EXPECT_EQ(engine.findObject("GameHintManager"), nullptr);
    makeHints();
    EXPECT_EQ(GameHintManager::instance(), hints);
}

TEST_F(OverlaysTest, TranslucentHintFadesInFourStepsAndIsCleared) {
    makeHints();
    hints->HintText("saved", {1, 1, 1, 0.35f}, 1.0f);
    EXPECT_EQ(label->text(), "saved");
    std::vector<float> alphas;
    for (int i = 0; i < 40; ++i) {
        float before = label->color().a;
        tick(0.05);
        // Only changes are recorded, so the frames in which the hint just stands there do not
        // count as steps.
        if (label->color().a != before) alphas.push_back(label->color().a);
    }
    // Each step takes 0.1 off the 0.35: 0.25, 0.15, 0.05, and then a value below zero, which ends
    // the fade and clears the text.
    ASSERT_EQ(alphas.size(), 4u);
    EXPECT_NEAR(alphas[0], 0.25f, 1e-5);
    EXPECT_NEAR(alphas[1], 0.15f, 1e-5);
    EXPECT_NEAR(alphas[2], 0.05f, 1e-5);
    EXPECT_LT(alphas[3], 0.0f);
    EXPECT_EQ(label->text(), "");
}

TEST_F(OverlaysTest, SecondLoginHintRestartsTheThreeSeconds) {
    makeHints();
    hints->HintLogin();
    EXPECT_EQ(label->text(), "Please Login !");
    frames(10, 0.1);  // 1 s
    hints->HintLogin();
    // Counted from the first call this is 1.0 + 2.9 = 3.9 s, so without the restart the hint would
    // already be fading.
    frames(29, 0.1);  // 2.9 s after the second call
    EXPECT_FLOAT_EQ(label->color().a, 1.0f);
    frames(3, 0.1);
    EXPECT_LT(label->color().a, 1.0f);
    frames(15, 0.1);
    EXPECT_EQ(label->text(), "");
}

TEST_F(OverlaysTest, LoadingIndicatorFadesBothWaysAndFlickerNeverFillsIt) {
    AnimLoading::RegisterTemplate(engine);
    engine::SceneObject* page = engine.createObject("Page");
    engine.createObject("Other", page);
    AnimLoading* anim = AnimLoading::AddAnimLoading(page);
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->object().siblingIndex(), 1u) << "drawn on top";
    EXPECT_EQ(anim->transform().localScale(), glm::vec3(100.0f));
    tick(0.1);
    anim->isLoading = true;
    // The value moves by 0.2 per frame of 0.1 s: five frames up reach 1.0, and two frames down
    // from there give 0.6.
    frames(5, 0.1);
    EXPECT_NEAR(anim->lerpValue, 1.0f, 1e-5) << "half a second in";
    EXPECT_NEAR(anim->m_Image->color().a, 1.0f, 1e-5);
    anim->isLoading = false;
    frames(2, 0.1);
    EXPECT_NEAR(anim->lerpValue, 0.6f, 1e-5);
    // From 0.6 a loading frame leads to 0.8 and the next one back to 0.6, so quick switching
    // swings between the two and does not creep up to 1.
    for (int i = 0; i < 40; ++i) {
        anim->isLoading = i % 2 == 0;
        tick(0.1);
        EXPECT_LT(anim->lerpValue, 1.0f);
    }
}

// Without the application's templates registered.
using BareEngineTest = vyrtest::EngineTest;

TEST_F(BareEngineTest, MissingIndicatorTemplateLogsAndReturnsNone) {
    EXPECT_EQ(AnimLoading::AddAnimLoading(engine.createObject("Page")), nullptr);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Prefabs/Anim/PreAnimLoading"));
}

TEST_F(OverlaysTest, BadgeFollowsReachabilityExceptInTheLocalPlayer) {
    engine.scenes().loadScene("VyrSpace");
    tick(0.0);
    VyrSpaceConfig* config = VyrSpaceConfig::instance();
    config->networkProbe = [] { return true; };
    engine::SceneObject* holder = engine.createObject("Badge");
    auto* ctrl = holder->addComponent<NetworkStateCtrl>();
    engine::SceneObject* badge = engine.createObject("obj_NetworkState", holder);
    ctrl->obj_NetworkState = badge;
    tick(0.02);
    EXPECT_FALSE(badge->activeSelf());
    // Flag and probe are changed together, so a probe made in the next frame cannot set the flag
    // back to true.
    config->IsNetWork = false;
    config->networkProbe = [] { return false; };
    tick(0.02);
    EXPECT_TRUE(badge->activeSelf());

    engine.scenes().loadScene("VyrPlayerLocal");
    tick(0.02);
    engine::SceneObject* holder2 = engine.createObject("Badge");
    auto* ctrl2 = holder2->addComponent<NetworkStateCtrl>();
    engine::SceneObject* badge2 = engine.createObject("obj_NetworkState", holder2);
    ctrl2->obj_NetworkState = badge2;
    frames(3, 0.02);
    // The network still counts as lost, so the hidden badge is due to the local player's scene and
    // not to a connection that came back.
    EXPECT_FALSE(config->IsNetWork);
    EXPECT_FALSE(badge2->activeSelf());
}

}  // namespace
