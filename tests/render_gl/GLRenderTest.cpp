// The GL renderer on SDL's offscreen driver: pixels read back from a frame.
#include <gtest/gtest.h>

#include <memory>

#include "effects/NoEffectPostProcess.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "scenes/GalleryScene.h"
#include "support/EngineFixture.h"
#include "support/SuiteWindow.h"

using namespace engine;
using namespace engine::ui;

// The system's GL driver is unloaded with the context and leaves a few
// allocations that the leak checker can no longer trace to it; our own code
// is leak-checked by the headless suites.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }

namespace vyrtest {
namespace {

class GLRenderTest : public EngineTest {
protected:
    static void SetUpTestSuite() { window_.open(); }
    static void TearDownTestSuite() { window_.close(); }

    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no offscreen GL: " << window_.skipReason();
        renderer = std::make_unique<render::GLRenderer>([] { return window_->drawableSize(); });
        renderSystem = std::make_unique<render::RenderSystem>(engine, *renderer);
        SceneObject* camObj = engine.createObject("Main Camera");
        camera = camObj->addComponent<render::Camera>();
        camera->setMain(true);
        camera->setBackgroundColor({0, 0, 0, 1});
        SceneObject* c = engine.createObject("Canvas");
        canvas = c->addComponent<Canvas>();
        canvas->setWorldCamera(camera);
        auto* bg = engine.createObject("Background", c)->addComponent<Image>();
        bg->rectTransform().stretch();
        bg->setColor({0.1f, 0.1f, 0.1f, 1});
    }
    void TearDown() override {
        renderSystem.reset();
        renderer.reset();
    }

    template <typename T>
    T* at(const std::string& name, glm::vec2 pos, glm::vec2 size) {
        SceneObject* o = engine.createObject(name, &canvas->object());
        rectOf(*o).place({0, 0}, {0, 0}, pos, size);
        return o->addComponent<T>();
    }

    // A frame's pixels; (x, y) from the canvas's bottom-left (canvas units are pixels here).
    struct Frame {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        glm::ivec3 at(int x, int y) const {
            const uint8_t* p = &px[(size_t(h - 1 - y) * w + x) * 4];
            return {p[0], p[1], p[2]};
        }
    };
    Frame frame() {
        tick();
        Frame f;
        f.px = renderer->readPixels(nullptr, f.w, f.h);
        return f;
    }

    template <typename T>
    T* under(SceneObject* parent, const std::string& name, glm::vec2 pos, glm::vec2 size) {
        SceneObject* o = engine.createObject(name, parent);
        rectOf(*o).place({0, 0}, {0, 0}, pos, size);
        return o->addComponent<T>();
    }
    Text* textUnder(SceneObject* parent, const std::string& text, glm::vec2 pos, glm::vec2 size, float fontSize) {
        Text* t = under<Text>(parent, "Text", pos, size);
        t->setText(text);
        t->setFontSize(fontSize);
        t->setColor({0.95f, 0.95f, 1, 1});
        return t;
    }

    static inline vyrtest::SuiteWindow window_;
    std::unique_ptr<render::GLRenderer> renderer;
    std::unique_ptr<render::RenderSystem> renderSystem;
    render::Camera* camera = nullptr;
    Canvas* canvas = nullptr;
};


TEST_F(GLRenderTest, ImagesAndTexturesLandWhereTheLayoutPutsThem) {
    ASSERT_EQ(window_->drawableSize(), glm::ivec2(1920, 1080));
    at<Image>("Red", {100, 100}, {200, 100})->setColor({1, 0, 0, 1});
    // Top-left quarter red, the rest blue: the picture must not come out flipped.
    std::vector<uint8_t> px = {255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    auto tex = render::Texture::fromPixels(2, 2, px);
    tex->setFilter(render::TextureFilter::Nearest);
    at<RawImage>("Picture", {400, 100}, {200, 200})->setTexture(tex);

    Frame f = frame();
    ASSERT_EQ(f.w, 1920);
    EXPECT_EQ(f.at(200, 150), glm::ivec3(255, 0, 0));
    EXPECT_EQ(f.at(50, 50), glm::ivec3(26, 26, 26));
    EXPECT_EQ(f.at(450, 250), glm::ivec3(255, 0, 0));  // top-left of the picture
    EXPECT_EQ(f.at(550, 150), glm::ivec3(0, 0, 255));
    EXPECT_EQ(f.at(450, 150), glm::ivec3(0, 0, 255));
}

TEST_F(GLRenderTest, EveryLanguagesSampleDrawsItsWholeWidth) {
    int n = 0;
    const scenes::LanguageSample* samples = scenes::GalleryLanguageSamples(n);
    std::vector<Text*> texts;
    for (int i = 0; i < n; ++i) {
        Text* t = at<Text>(samples[i].code, {100, 100 + i * 110.0f}, {1700, 80});
        t->setText(samples[i].sentence);
        t->setFontSize(36);
        t->setColor({1, 1, 1, 1});
        t->setAlignment(TextAnchor::MiddleLeft);
        texts.push_back(t);
    }
    Frame f = frame();
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(samples[i].code);
        EXPECT_EQ(texts[i]->missingGlyphs(), 0);
        int inked = 0, left = 1 << 30, right = -1;
        for (int y = 100 + i * 110; y < 180 + i * 110; ++y)
            for (int x = 90; x < 1810; ++x)
                if (f.at(x, y).g > 120) {
                    ++inked;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        EXPECT_GT(inked, 800);
        // Ink spans the measured width: no run of the sentence went missing.
        float width = texts[i]->preferredWidth();
        EXPECT_NEAR(right - left, width, width * 0.06f);
        EXPECT_NEAR(left, 100, 8);
    }
}

TEST_F(GLRenderTest, CameraRendersTheSphereIntoATargetShownByTheUi) {
    SceneObject* sphere = engine.createObject("VRSphere");
    sphere->setLayer(8);
    auto* mr = sphere->addComponent<render::MeshRenderer>();
    mr->setMesh(render::Mesh::insideOutSphere(20));
    mr->material()->setMainTexture(render::Texture::create(8, 8, {0, 200, 0, 255}));
    camera->setCullingMask(~(1u << 8));

    auto target = render::Texture::createRenderTarget(128, 72);
    SceneObject* pano = engine.createObject("Pano");
    auto* pc = pano->addComponent<render::Camera>();
    pc->setCullingMask(1u << 8);
    pc->setDepth(-1);
    pc->setTargetTexture(target);
    auto* fx = pano->addComponent<NoEffectPostProcess>();
    at<RawImage>("Panorama", {1000, 500}, {320, 180})->setTexture(target);

    Frame f = frame();
    EXPECT_EQ(f.at(1160, 590), glm::ivec3(0, 200, 0));
    EXPECT_EQ(f.at(900, 590), glm::ivec3(26, 26, 26));  // the main camera does not see layer 8
    renderer->readBack(*target);
    EXPECT_EQ(target->pixel(64, 36), glm::u8vec4(0, 200, 0, 255));

    long blits = renderer->stats().blits;
    fx->setEnabled(false);
    f = frame();
    EXPECT_EQ(renderer->stats().blits, blits);  // no effect, no copies
    EXPECT_EQ(f.at(1160, 590), glm::ivec3(0, 200, 0));
}

// Tiles of Latin, CJK and fallback-font text on sliced panels, a panel
// overlapping them, a clipped list and a second canvas on top: drawn
// batched (atlas, merged calls) and one call per item with each image's
// own texture, the pictures must agree.
TEST_F(GLRenderTest, BatchedScreenMatchesTheUnbatchedOne) {
    SpritePtr rounded = Sprite::roundedRect(12);
    const char* titles[] = {"Neon city", "欢迎回来", "Tiếng Việt", "\xE2\x98\xBA \xE1\x83\x90 ok",
                            "다시 오신", "Ñandú"};
    for (int i = 0; i < 24; ++i) {
        auto* tile = at<Image>("Tile", {40 + (i % 6) * 300.0f, 560 + (i / 6) * 120.0f}, {280, 100});
        tile->setSprite(rounded);
        tile->setType(ImageType::Sliced);
        tile->setColor({0.2f, 0.22f, 0.3f, 1});
        textUnder(&tile->object(), titles[i % 6], {12, 52}, {256, 40}, 28);
        textUnder(&tile->object(), "Likes " + std::to_string(i * 37), {12, 10}, {256, 36}, 20)
            ->setColor({0.6f, 0.7f, 1, 1});
    }
    // Overlaps the tiles' corners, half transparent, with its own text.
    auto* over = at<Image>("Over", {700, 600}, {500, 300});
    over->setColor({0.9f, 0.3f, 0.2f, 0.6f});
    textUnder(&over->object(), "上面的面板 overlaps", {20, 120}, {460, 60}, 40);
    // A clipped list: rows run past the mask at the top and bottom.
    auto* list = at<Image>("List", {100, 100}, {400, 300});
    list->object().addComponent<RectMask>();
    list->setColor({0.15f, 0.15f, 0.2f, 1});
    for (int r = 0; r < 6; ++r) {
        auto* row = under<Image>(&list->object(), "Row", {10, -60 + r * 80.0f}, {380, 70});
        row->setSprite(rounded);
        row->setType(ImageType::Sliced);
        row->setColor({0.3f, 0.5f, 0.4f, 1});
        textUnder(&row->object(), "列表 row " + std::to_string(r), {10, 10}, {360, 50}, 32);
    }
    // A small picture (moves onto the atlas) and a nearest-filtered one (does not).
    std::vector<uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255};
    at<RawImage>("Smooth", {600, 100}, {160, 160})->setTexture(render::Texture::fromPixels(2, 2, px));
    auto sharp = render::Texture::fromPixels(2, 2, px);
    sharp->setFilter(render::TextureFilter::Nearest);
    at<RawImage>("Sharp", {800, 100}, {160, 160})->setTexture(sharp);
    // A second canvas drawn after the first, over part of the list.
    SceneObject* top = engine.createObject("Top");
    auto* topCanvas = top->addComponent<Canvas>();
    topCanvas->setWorldCamera(camera);
    topCanvas->setSortingOrder(1);
    SceneObject* badgeObj = engine.createObject("Badge", top);
    rectOf(*badgeObj).place({0, 0}, {0, 0}, {350, 300}, {300, 80});
    auto* badge = badgeObj->addComponent<Image>();
    badge->setSprite(rounded);
    badge->setType(ImageType::Sliced);
    badge->setColor({0.1f, 0.6f, 0.9f, 1});
    textUnder(badgeObj, "最前 top", {10, 10}, {280, 60}, 36);

    Frame batched = frame();
    long calls = renderer->stats().drawCalls;
    batched = frame();
    long batchedCalls = renderer->stats().drawCalls - calls;
    renderer->setBatching(false);
    Frame plain = frame();
    calls = renderer->stats().drawCalls;
    plain = frame();
    long plainCalls = renderer->stats().drawCalls - calls;

    // One call per mask region and canvas instead of one per item.
    EXPECT_LE(batchedCalls, 6);
    EXPECT_GT(plainCalls, 80);
    ASSERT_EQ(batched.px.size(), plain.px.size());
    int differ = 0, worst = 0;
    for (size_t i = 0; i < batched.px.size(); ++i) {
        int d = std::abs(int(batched.px[i]) - int(plain.px[i]));
        differ += d > 0;
        worst = std::max(worst, d);
    }
    EXPECT_LE(worst, 2) << differ << " channels differ";

    // The picture holds what the scene asks for: clipping, overlap, order.
    EXPECT_EQ(batched.at(300, 90), glm::ivec3(26, 26, 26));  // list row below the mask is clipped
    EXPECT_EQ(batched.at(300, 110), plain.at(300, 110));
    glm::ivec3 overPx = batched.at(1190, 890);  // the overlapping panel over a tile
    EXPECT_GT(overPx.r, 130);
    EXPECT_LT(overPx.b, 140);
    glm::ivec3 badgePx = batched.at(360, 340);  // second canvas above the list
    EXPECT_GT(badgePx.b, 180);
    EXPECT_EQ(batched.at(752, 108), glm::ivec3(255, 255, 0));  // smooth picture's bottom-right corner
    EXPECT_EQ(batched.at(820, 120), glm::ivec3(0, 0, 255));    // sharp picture's bottom-left
    int inked = 0;                                             // the last fallback-font tile's title
    for (int y = 972; y < 1012; ++y)
        for (int x = 952; x < 1150; ++x) inked += batched.at(x, y).r > 200;
    EXPECT_GT(inked, 80);
}

// Glyphs added to a page already on the GPU go up as changed rows only;
// the picture must equal one drawn from a whole fresh copy of the page.
TEST_F(GLRenderTest, GlyphsAddedLaterReachTheGpuCopyOfTheirPage) {
    Text* t = at<Text>("Label", {100, 500}, {1600, 100});
    t->setFontSize(48);
    t->setColor({1, 1, 1, 1});
    t->setText("Before");
    frame();
    t->setText("Before 鶴鷹鸚鵡 \xE1\x83\x90\xE1\x83\x91 42");  // none of these on the page yet
    Frame updated = frame();
    int inked = 0;
    for (int y = 500; y < 600; ++y)
        for (int x = 400; x < 900; ++x) inked += updated.at(x, y).r > 150;
    EXPECT_GT(inked, 400);

    renderSystem.reset();
    renderer = std::make_unique<render::GLRenderer>([] { return window_->drawableSize(); });
    renderSystem = std::make_unique<render::RenderSystem>(engine, *renderer);
    Frame whole = frame();
    EXPECT_EQ(updated.px, whole.px);
}

}  // namespace
}  // namespace vyrtest
