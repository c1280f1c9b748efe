// Danmu items from their template batch into one draw call, and the
// batched picture is the unbatched one (the reference path); items that move
// are drawn where they are now, clipped by the area's mask.
#include <gtest/gtest.h>

#include <memory>

#include "GLCanvasFixture.h"
#include "danmu/DanMuControl.h"
#include "engine/core/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "feed/IDanmuClient.h"
#include "scenes/FeedTemplates.h"

using namespace engine;
using namespace engine::ui;

namespace vyrtest {
namespace {

class DanmuBatchGLTest : public GLCanvasTest {
protected:
    void SetUp() override {
        GLCanvasTest::SetUp();
        if (IsSkipped()) return;
        area = engine.createObject("DanmuArea", canvas);
        rectOf(*area).place({0, 0}, {0, 0}, {0, 0}, {1920, 1080});
        scenes::RegisterFeedTemplates(engine);
        IDanmuClient::danmuSwitch = true;  // items fly (here at speed 0) only while danmu are on
    }
    void TearDown() override {
        IDanmuClient::danmuSwitch = false;
        GLCanvasTest::TearDown();
    }
    using GLCanvasTest::frame;
    Frame frame(long& calls) {
        Frame f = frame();
        calls = f.calls;
        return f;
    }

    SceneObject* area = nullptr;
};

TEST_F(DanmuBatchGLTest, ItemsDrawInOneCallAndLookAsUnbatched) {
    const char* texts[] = {"好看", "nice shot 7", "前方高能!!", "Tiếng Việt", "다시", "666"};
    const glm::vec4 colours[] = {{1, 0, 0, 0.6f}, {0, 1, 0, 0.6f}, {0, 0, 1, 0.6f}};
    // Items overlap in pairs, so the order they draw in shows.
    for (int i = 0; i < 12; ++i) {
        SceneObject* item = engine.resources().instantiate("Danmu", area);
        ASSERT_NE(item, nullptr);
        item->getComponent<DanMuControl>()->SetDanmu(texts[i % 6], 0.0f, colours[i % 3]);
        // Placed by anchor (left edge, middle) in the area's bottom-left corner space.
        RectTransform& r = rectOf(*item);
        r.place({0, 0}, {0, 0.5f}, {60.0f + (i / 2) * 300.0f, 140.0f + (i % 2) * 24.0f + (i / 2) * 120.0f},
                r.sizeDelta());
    }
    long calls = 0;
    frame(calls);  // the background goes onto the atlas once a later frame shows it unchanged
    frame(calls);
    Frame batched = frame(calls);
    EXPECT_LE(calls, 2) << "every item from one atlas page (the canvas background aside)";
    renderer->setBatching(false);
    long plainCalls = 0;
    Frame plain = frame(plainCalls);
    EXPECT_GE(plainCalls, 24);

    ASSERT_EQ(batched.px.size(), plain.px.size());
    // Labels and pills draw from their pictures: on whole pixels as the
    // glyphs and slices do but for a few glyph-edge columns where items overlap.
    EXPECT_LT(compare(batched, plain).mean, 0.1);

    // The first item's background, left of its text: its colour at 0.6 over the clear colour.
    glm::ivec3 bg = batched.at(960 - 900 + 8, 540 - 400);
    EXPECT_NEAR(bg.r, 0.6 * 255 + 0.4 * 25.5, 6);
    EXPECT_LT(bg.g, 40);
    // The second (green) draws over the first where they overlap.
    glm::ivec3 over = batched.at(960 - 900 + 8, 540 - 400 + 20);
    EXPECT_GT(over.g, over.r);
    int inked = 0;  // the first item's text, white over its background
    for (int y = 540 - 400 - 12; y < 540 - 400 + 2; ++y)
        for (int x = 960 - 900 + 20; x < 960 - 900 + 80; ++x) inked += batched.at(x, y).g > 200;
    EXPECT_GT(inked, 10);
}

// Kept meshes and atlas copies follow an item that moves; what the mask
// hides stays hidden, what it shows of an item on its edge is drawn.
TEST_F(DanmuBatchGLTest, MovedAndClippedItemsDrawWhereTheyAre) {
    SceneObject* clip = engine.createObject("Clip", area);
    rectOf(*clip).place({0, 0}, {0, 0}, {400, 300}, {800, 400});  // pixels 400..1200 x 300..700
    clip->addComponent<RectMask>();
    auto add = [&](const char* text, glm::vec4 colour, glm::vec2 at) {
        SceneObject* item = engine.resources().instantiate("Danmu", clip);
        item->getComponent<DanMuControl>()->SetDanmu(text, 0.0f, colour);
        RectTransform& r = rectOf(*item);
        r.place({0, 0}, {0, 0.5f}, at, r.sizeDelta());  // left edge, middle
        return item;
    };
    SceneObject* moving = add("nice shot 7", {1, 0, 0, 0.6f}, {100, 100});  // from pixel (500, 400)
    add("666", {0, 1, 0, 0.6f}, {760, 200});                                // over the mask's right edge at 1200
    add("好看", {0, 0, 1, 0.6f}, {900, 100});                               // right of the mask
    SceneObject* reused = add("ok", {1, 0, 0, 0.6f}, {100, 300});           // from pixel (500, 600)
    long calls = 0;
    for (int i = 0; i < 3; ++i) frame(calls);  // the background reaches the atlas
    glm::vec3 p = moving->transform().localPosition();
    moving->transform().setLocalPosition(p + glm::vec3(150.5f, 30, 0));  // as a flying item moves itself
    // Taken from the pool again with a longer text: its background widens.
    reused->getComponent<DanMuControl>()->SetDanmu("nice shot 7 again", 0.0f, {0, 1, 0, 0.6f});
    RectTransform& reusedRect = rectOf(*reused);
    reusedRect.place({0, 0}, {0, 0.5f}, {100, 300}, reusedRect.sizeDelta());
    const int reusedRight = 500 + int(reusedRect.sizeDelta().x);
    Frame batched = frame(calls);
    EXPECT_LE(calls, 2);
    renderer->setBatching(false);
    long plainCalls = 0;
    Frame plain = frame(plainCalls);
    ASSERT_EQ(batched.px.size(), plain.px.size());
    // Off whole pixels the pictures' edges are filtered once more.
    EXPECT_LT(compare(batched, plain).mean, 1.0);

    const int clear = 26;  // 0.1 of 255
    auto isClear = [&](glm::ivec3 c) { return std::abs(c.r - clear) <= 2 && std::abs(c.g - clear) <= 2; };
    const double shade = 0.6 * 255 + 0.4 * 25.5;
    // The moved item: background and text where it is now, nothing where it was.
    const int x = 650, y = 430;  // 500 + 150.5 and 400 + 30, left edge and middle
    glm::ivec3 bg = batched.at(x + 9, y);
    EXPECT_NEAR(bg.r, shade, 8);
    EXPECT_LT(bg.g, 40);
    EXPECT_TRUE(isClear(batched.at(500 + 9, 400))) << "left behind at its old place";
    int inked = 0;
    for (int yy = y - 12; yy < y + 12; ++yy)
        for (int xx = x + 20; xx < x + 100; ++xx) inked += batched.at(xx, yy).g > 200;
    EXPECT_GT(inked, 20) << "its text, white over its background";
    glm::ivec3 widened = batched.at(reusedRight - 9, 600);
    EXPECT_NEAR(widened.g, shade, 8) << "the reused item's background reaches its new width";
    EXPECT_LT(widened.r, 40);
    // On the mask's edge: drawn inside, cut off outside.
    glm::ivec3 inside = batched.at(1190, 500 + 18);
    EXPECT_NEAR(inside.g, shade, 8);
    EXPECT_LT(inside.r, 40);
    EXPECT_TRUE(isClear(batched.at(1212, 500 + 18)));
    // Wholly outside the mask: nothing of it shows.
    for (int xx = 1300; xx < 1400; xx += 7) EXPECT_TRUE(isClear(batched.at(xx, 400))) << xx;
}

}  // namespace
}  // namespace vyrtest
