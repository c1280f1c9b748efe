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
#include "engine/ui/Text.h"
#include "scenes/GalleryScene.h"
#include "support/EngineFixture.h"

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
    static void SetUpTestSuite() {
        render::WindowOptions o;
        o.headless = true;
        std::string error;
        window_ = render::Window::open(o, &error).release();
        if (!window_) skipReason_ = new std::string(error);
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
        delete skipReason_;
        skipReason_ = nullptr;
    }

    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no offscreen GL: " << *skipReason_;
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

    static render::Window* window_;
    static std::string* skipReason_;
    std::unique_ptr<render::GLRenderer> renderer;
    std::unique_ptr<render::RenderSystem> renderSystem;
    render::Camera* camera = nullptr;
    Canvas* canvas = nullptr;
};

render::Window* GLRenderTest::window_ = nullptr;
std::string* GLRenderTest::skipReason_ = nullptr;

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

}  // namespace
}  // namespace vyrtest
