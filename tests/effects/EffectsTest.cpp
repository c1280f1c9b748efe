// The two visual effect components.
#include <gmock/gmock.h>

#include "effects/CircuitTextureScroll.h"
#include "effects/NoEffectPostProcess.h"
#include "engine/render/NullRenderer.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace vyrtest {
namespace {

// Drives two effect components and reads back what they leave on a material or a render target.
// The scroll tests go through the engine's frame loop, since the component acts as time passes,
// while the copy test calls the effect directly and needs no engine.
class EffectsTest : public EngineTest {};

TEST_F(EffectsTest, CircuitScrollRunsDownAndWrapsAtMinusOne) {
    SceneObject* o = engine.createObject("Circuit");
    auto* ps = o->addComponent<render::ParticleSystem>();
    // A nonzero x shows that scrolling touches y alone.
    ps->material()->setMainTextureOffset({0.3f, 0.0f});
    auto* scroll = o->addComponent<CircuitTextureScroll>();
    std::vector<float> ys;
    for (int i = 0; i < 5; ++i) {
        tick(0.25);
        ys.push_back(ps->material()->mainTextureOffset().y);
        EXPECT_FLOAT_EQ(ps->material()->mainTextureOffset().x, 0.3f);
    }
    // Each 0.25 s tick lowers y by 0.25. The fourth would reach -1 and reads 0 instead, so the
    // fifth starts again at -0.25.
    EXPECT_THAT(ys, ::testing::ElementsAre(-0.25f, -0.5f, -0.75f, 0.0f, -0.25f));
    EXPECT_EQ(scroll->particleMaterial, ps->material());
    EXPECT_EQ(scroll->ps.get(), ps);
}

TEST_F(EffectsTest, CircuitScrollWithoutParticlesWarnsAndDoesNothing) {
    engine.createObject("Empty")->addComponent<CircuitTextureScroll>();
    frames(3);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "no particle system"));
}

TEST(NoEffectPostProcess, CopiesTheImageUnchanged) {
    render::NullRenderer r;
    auto src = render::Texture::createRenderTarget(4, 4);
    auto dst = render::Texture::createRenderTarget(4, 4);
    // Both targets are created alike, so without this changed element an effect that copied
    // nothing would pass.
    src->mutablePixels()[5] = 77;
    NoEffectPostProcess effect;
    effect.onRenderImage(*src, *dst, r);
    EXPECT_EQ(dst->pixels(), src->pixels());
}

}  // namespace
}  // namespace vyrtest
