// The null renderer clears targets lazily: what is read back is still the
// clear colour, whichever way it is read.
#include <gtest/gtest.h>

#include "engine/render/NullRenderer.h"

using namespace engine::render;

TEST(NullRendererClear, ReadsBackTheClearColourThroughEveryPath) {
    NullRenderer r({8, 4});
    TexturePtr target = Texture::createRenderTarget(8, 4);
    TexturePtr copy = Texture::createRenderTarget(8, 4);
    r.setTarget(target.get(), {0, 0, 8, 4}, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f), true);
    uint64_t version = target->version();
    r.setTarget(target.get(), {0, 0, 8, 4}, glm::vec4(0.0f, 0.0f, 1.0f, 1.0f), true);
    EXPECT_GT(target->version(), version) << "a clear is a change, written or not";
    EXPECT_EQ(target->pixel(7, 3), glm::u8vec4(0, 0, 255, 255)) << "the last clear counts";

    r.setTarget(target.get(), {0, 0, 8, 4}, glm::vec4(0.0f, 1.0f, 0.0f, 1.0f), true);
    r.blit(*target, copy.get());
    int w = 0, h = 0;
    std::vector<uint8_t> px = r.readPixels(copy.get(), w, h);
    ASSERT_EQ(px.size(), size_t(8 * 4 * 4));
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[1], 255);

    r.blit(*target, nullptr);
    px = r.readPixels(nullptr, w, h);
    ASSERT_EQ(w, 8);
    EXPECT_EQ(px[size_t(8 * 4 * 4) - 3], 255) << "the window shows the blitted target's colour";

    target->mutablePixels()[0] = 9;  // writing in place starts from the filled pixels
    EXPECT_EQ(target->pixel(0, 0).r, 9);
    EXPECT_EQ(target->pixel(1, 0), glm::u8vec4(0, 255, 0, 255));
}
