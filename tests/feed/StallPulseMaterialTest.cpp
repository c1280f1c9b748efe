// The stall indicator's rings pulse on copies of the scene's pulse material,
// and are drawn from them.
#include "engine/ui/Image.h"
#include "feed/EffectPlayerIsStalledCtrl.h"
#include "support/FeedFixture.h"

using namespace vyrtest;

namespace {

// Follows the pulse from the material to the drawn colour for each ring of the centre player's
// stall indicator.
TEST_F(FeedTest, EveryStallRingPulsesOnItsOwnCopyOfTheScenesMaterial) {
    openFeed({Video("a")}, 0);
    frames(3);
    VyrSpacePlayer* p = feed()->LockVyrSpacePlayer.get();
    ASSERT_NE(p, nullptr);
    backend(p)->setStalled(true);
    // Gives the indicator time to appear and its rings time to animate.
    frames(100);
    ASSERT_TRUE(p->obj_IsStalled->activeInHierarchy());
    auto rings = p->obj_IsStalled->getComponentsInChildren<EffectPlayerIsStalledCtrl>();
    ASSERT_EQ(rings.size(), 3u);
    for (EffectPlayerIsStalledCtrl* r : rings) {
        ASSERT_NE(r->materialTemplate, nullptr) << "the scene gives the pulse material";
        ASSERT_NE(r->m_Mt, nullptr);
        EXPECT_NE(r->m_Mt, r->materialTemplate) << "a copy, not the shared template";
        EXPECT_EQ(r->m_Mt->shader(), r->materialTemplate->shader());
        EXPECT_EQ(r->materialTemplate->getFloat("_AlphaLX"), 0.0f) << "the template itself never pulses";
        float pulse = r->m_Mt->getFloat("_AlphaLX");
        // The ring's value must be the one for the current engine time, so the last frame has
        // updated it.
        EXPECT_FLOAT_EQ(pulse, EffectPlayerIsStalledCtrl::PingPong(engine.time().time()));
        auto* image = r->getComponent<engine::ui::Image>();
        EXPECT_EQ(image->material(), r->m_Mt) << "the ring is drawn through its copy";
        // The pulse scales the alpha between 0.35 and 1: at 0 the factor is 0.35, at 0.75 it is
        // 0.675 and at 1.5 it is 1.
        EXPECT_NEAR(image->drawColor().a, image->color().a * (0.35f + pulse / 1.5f * 0.65f), 1e-5f)
            << "the ring is drawn from its copy";
    }
    // Differing from the template is not enough, since two rings could still share one copy.
    EXPECT_NE(rings[0]->m_Mt, rings[1]->m_Mt);
    EXPECT_FALSE(log.contains(engine::LogLevel::Warning, "no pulse material"));
}

}  // namespace
