// Danmu items from their template batch into one draw call, and the
// batched picture is the unbatched one (the reference path).
#include <gtest/gtest.h>

#include <memory>

#include "danmu/DanMuControl.h"
#include "engine/core/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "feed/IDanmuClient.h"
#include "scenes/FeedTemplates.h"
#include "support/EngineFixture.h"

using namespace engine;
using namespace engine::ui;

namespace vyrtest {
namespace {

class DanmuBatchGLTest : public EngineTest {
protected:
    void SetUp() override {
        render::WindowOptions o;
        o.headless = true;
        std::string error;
        window = render::Window::open(o, &error);
        if (!window) GTEST_SKIP() << "no offscreen GL: " << error;
        renderer = std::make_unique<render::GLRenderer>([this] { return window->drawableSize(); });
        renderSystem = std::make_unique<render::RenderSystem>(engine, *renderer);
        auto* camera = engine.createObject("Main Camera")->addComponent<render::Camera>();
        camera->setMain(true);
        camera->setBackgroundColor({0.1f, 0.1f, 0.1f, 1});
        SceneObject* c = engine.createObject("Canvas");
        c->addComponent<Canvas>()->setWorldCamera(camera);
        area = engine.createObject("DanmuArea", c);
        rectOf(*area).place({0, 0}, {0, 0}, {0, 0}, {1920, 1080});
        scenes::RegisterFeedTemplates(engine);
        IDanmuClient::danmuSwitch = true;  // items fly (here at speed 0) only while danmu are on
    }
    void TearDown() override {
        IDanmuClient::danmuSwitch = false;
        renderSystem.reset();
        renderer.reset();
        window.reset();
    }

    struct Frame {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        glm::ivec3 at(int x, int y) const {  // from the bottom-left
            const uint8_t* p = &px[(size_t(h - 1 - y) * w + x) * 4];
            return {p[0], p[1], p[2]};
        }
    };
    Frame frame(long& calls) {
        long before = renderer->stats().drawCalls;
        tick();
        calls = renderer->stats().drawCalls - before;
        Frame f;
        f.px = renderer->readPixels(nullptr, f.w, f.h);
        return f;
    }

    std::unique_ptr<render::Window> window;
    std::unique_ptr<render::GLRenderer> renderer;
    std::unique_ptr<render::RenderSystem> renderSystem;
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
    int worst = 0;
    for (size_t i = 0; i < batched.px.size(); ++i)
        worst = std::max(worst, std::abs(int(batched.px[i]) - int(plain.px[i])));
    EXPECT_LE(worst, 2);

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

}  // namespace
}  // namespace vyrtest
