// The rounded masks every panel, button and disc is drawn with: their pixels
// (anti-aliased corners, solid inside), and one texture per shape however
// many factories ask for it.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/ui/Sprite.h"
#include "engine/ui/UiFactory.h"
#include "tests/ui/UiFixture.h"

using namespace engine;
using namespace engine::ui;

namespace vyrtest {
namespace {

// Folds each pixel byte in order by xor and multiply, so the result depends on position as well as
// value; the unsigned product simply wraps.
uint64_t Digest(const render::Texture& t) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : t.pixels()) h = (h ^ b) * 1099511628211ull;
    return h;
}

// One shape to draw. `make` is a plain function pointer, so the lambdas in the table can't
// capture. `border` is one number because all four sides are compared with it, and `size` is the
// side of the square texture in pixels.
struct MaskCase {
    const char* name;
    SpritePtr (*make)();
    int size;
    float border;
    uint64_t digest;  // of the pixels as first drawn
};

class SpriteMaskTest : public UiTest, public ::testing::WithParamInterface<MaskCase> {
protected:
    SpriteMaskTest() : UiTest({1280, 720}) {}
};

TEST_P(SpriteMaskTest, PixelsAreTheRoundedShape) {
    SpritePtr s = GetParam().make();
    ASSERT_TRUE(s && s->texture);
    const render::Texture& t = *s->texture;
    const int n = GetParam().size;
    ASSERT_EQ(t.width(), n);
    ASSERT_EQ(t.height(), n);
    EXPECT_EQ(s->border, glm::vec4(GetParam().border));
    // White everywhere; the shape is in the alpha.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            glm::u8vec4 p = t.pixel(x, y);
            ASSERT_EQ(glm::ivec3(p), glm::ivec3(255)) << x << "," << y;
        }
    EXPECT_EQ(t.pixel(0, 0).a, 0) << "outside the corner";
    EXPECT_EQ(t.pixel(n - 1, n - 1).a, 0);
    EXPECT_EQ(t.pixel(n / 2, n / 2).a, 255) << "solid inside";
    // Slightly under 255 is allowed because a curved edge may cover the topmost pixel only in
    // part.
    EXPECT_GE(t.pixel(n / 2, 0).a, 250) << "the top edge's middle is in";
    // From the corner inwards the cover only grows.
    for (int i = 1; i <= n / 2; ++i) EXPECT_GE(t.pixel(i, i).a, t.pixel(i - 1, i - 1).a) << i;
    EXPECT_EQ(Digest(t), GetParam().digest) << "the masks' pixels changed";
}

TEST_P(SpriteMaskTest, OneTexturePerShapeWhileInUse) {
    SpritePtr a = GetParam().make(), b = GetParam().make();
    EXPECT_EQ(a->texture, b->texture) << "shared";
    EXPECT_NE(a, b) << "each caller has its own sprite";
    // The id is copied out because the texture is expected to be gone after the two resets. A
    // cache that kept its own owning reference would hand back the same id below.
    const uint64_t id = a->texture->id();
    a.reset();
    b.reset();
    EXPECT_NE(GetParam().make()->texture->id(), id) << "released with its last user, made again on demand";
}

// A rounded rectangle of radius r is 2r + 2 pixels wide with a border of r, so radius 12 gives 26
// and 12. Discs are as wide as their argument and have no border; size 7 covers an odd width.
INSTANTIATE_TEST_SUITE_P(
    Masks, SpriteMaskTest,
    ::testing::Values(MaskCase{"Rounded12", [] { return Sprite::roundedRect(12); }, 26, 12, 7060748145372612883ull},
                      MaskCase{"Card24", [] { return Sprite::roundedRect(24); }, 50, 24, 12582473243283172355ull},
                      MaskCase{"Pill32", [] { return Sprite::roundedRect(32); }, 66, 32, 8073237821943223651ull},
                      MaskCase{"Disc64", [] { return Sprite::circle(64); }, 64, 0, 4840727913476787699ull},
                      MaskCase{"Disc7", [] { return Sprite::circle(7); }, 7, 0, 11974209382210722127ull}),
    [](const auto& info) { return std::string(info.param.name); });

using SpriteMaskFactoryTest = UiTest;

// Both factories are alive at once, so equal pointers mean real sharing. The last check rules out
// a cache that answers every request with one texture.
TEST_F(SpriteMaskFactoryTest, FactoriesShareTheirThemesMasks) {
    UiFactory first(engine), second(engine);
    EXPECT_EQ(first.theme().rounded->texture, second.theme().rounded->texture);
    EXPECT_EQ(first.theme().card->texture, second.theme().card->texture);
    EXPECT_EQ(first.theme().pill->texture, second.theme().pill->texture);
    EXPECT_EQ(first.theme().disc->texture, second.theme().disc->texture);
    EXPECT_NE(first.theme().card->texture, first.theme().pill->texture) << "shapes apart";
}

}  // namespace
}  // namespace vyrtest
