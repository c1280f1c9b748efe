// The render pass under the stereo display: each window camera once per eye
// through that eye's projection, overlays in each eye, both eyes side by side
// on the window; without the display, one mono pass as before.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "ViewFixture.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/XRManager.h"

namespace {

using engine::render::Camera;
using engine::render::Eye;
using engine::render::Texture;

// Records where each draw went and through which view-projection.
class RecordingRenderer : public engine::render::NullRenderer {
public:
    // Vertices and matrix are copied, so they can be read after the draw list is gone. The texture
    // pointers serve to identify targets and sources.
    struct Draw {
        const Texture* target;
        glm::mat4 viewProjection;
        std::vector<const Texture*> textures;
        std::vector<glm::vec3> vertices;
    };
    std::vector<Draw> draws;

    void beginFrame() override {
        NullRenderer::beginFrame();
        // The list holds the draws of the latest frame, so a test reads it after the tick it is
        // interested in.
        draws.clear();
    }
    void setTarget(Texture* target, const glm::ivec4& viewport, std::optional<glm::vec4> clear,
                   bool clearDepth) override {
        // A draw list does not carry its target, so the last one set is remembered for the draws
        // that follow. Null stands for the window.
        target_ = target;
        NullRenderer::setTarget(target, viewport, clear, clearDepth);
    }
    void draw(const engine::render::DrawList& list) override {
        NullRenderer::draw(list);
        Draw d{target_, list.viewProjection, {}, {}};
        for (auto& c : list.commands) d.textures.push_back(c.texture);
        for (auto& v : list.vertices) d.vertices.push_back(v.position);
        draws.push_back(std::move(d));
    }

private:
    const Texture* target_ = nullptr;
};

// Builds a scene with a main camera, a sprite ten units ahead and a camera that renders into a
// texture. The renderer is declared before the render system, which is constructed with a
// reference to it.
class StereoRenderTest : public vyrtest::ViewTest {
protected:
    StereoRenderTest() {
        engine.scenes().registerScene({"Stereo",
                                       [this](engine::Engine& e) {
                                           // The pointer is stored while the scene loads. That
                                           // happens in the constructor's body, after the members
                                           // are initialised, so the null initialiser cannot
                                           // overwrite it.
                                           camera = e.createObject("Main Camera")->addComponent<Camera>();
                                           camera->setMain(true);
                                           auto* sprite =
                                               e.createObject("Sprite")->addComponent<engine::render::SpriteRenderer>();
                                           sprite->transform().setPosition({0, 0, 10});
                                           auto* offscreen = e.createObject("Offscreen")->addComponent<Camera>();
                                           offscreen->setTargetTexture(Texture::createRenderTarget(64, 32));
                                           // The lower depth puts this camera before the main one,
                                           // which is why its draw comes first in the recorded
                                           // order.
                                           offscreen->setDepth(-1);
                                       },
                                       {}});
        loadViewScene("Stereo");
    }
    // An ASSERT needs a function returning void. When it fails it leaves this helper, not the test
    // that called it.
    void startDisplay() { ASSERT_TRUE(startStereoDisplay()); }

    RecordingRenderer renderer;
    engine::render::RenderSystem renderSystem{engine, renderer};
    Camera* camera = nullptr;
};

TEST_F(StereoRenderTest, WithoutTheDisplayTheMainCameraDrawsOnceToTheWindow) {
    tick();
    std::vector<RecordingRenderer::Draw> toWindow;
    // The offscreen camera draws too, so the draws are filtered by target before they are counted.
    for (auto& d : renderer.draws)
        if (!d.target) toWindow.push_back(d);
    ASSERT_EQ(toWindow.size(), 1u);
    EXPECT_EQ(toWindow[0].viewProjection, camera->viewProjection());
}

TEST_F(StereoRenderTest, TheDisplayDrawsEachEyeThroughItsProjectionThenSideBySide) {
    engine::ScopedRuntime android(engine::RuntimePlatform::Android);
    // A replaced projection (the field-of-view panel's) is what the eye uses.
    const glm::mat4 leftProjection = glm::perspective(glm::radians(40.0f), 1.7777f, 0.3f, 1000.0f);
    // Just the left eye gets a replaced matrix. The right one keeps its own, so swapped eyes would
    // show in the comparisons below.
    camera->setStereoProjectionMatrix(Eye::Left, leftProjection);
    startDisplay();
    tick();

    const auto& draws = renderer.draws;
    // Offscreen camera (mono, into its own target), left eye, right eye, the window.
    ASSERT_EQ(draws.size(), 4u);
    const Texture* left = draws[1].target;
    const Texture* right = draws[2].target;
    // The eyes need separate targets, or the second pass would draw over the first before both are
    // put on the window.
    ASSERT_TRUE(left && right && left != right);
    EXPECT_EQ(left->width(), 1920);
    EXPECT_EQ(left->height(), 1080);
    // The projection is multiplied from the left, so points go through the eye's view matrix
    // first.
    EXPECT_EQ(draws[1].viewProjection, leftProjection * camera->stereoViewMatrix(Eye::Left));
    EXPECT_EQ(draws[2].viewProjection,
              camera->stereoProjectionMatrix(Eye::Right) * camera->stereoViewMatrix(Eye::Right));
    EXPECT_NE(draws[1].viewProjection, draws[2].viewProjection);

    const auto& window = draws[3];
    EXPECT_EQ(window.target, nullptr);
    ASSERT_EQ(window.textures.size(), 2u);
    EXPECT_EQ(window.textures[0], left);
    EXPECT_EQ(window.textures[1], right);
    // Two quads of four corners each. Indices 0 and 2 are opposite corners of the left quad, 4 and
    // 6 those of the right one; the halves meet at 1920 / 2 = 960.
    ASSERT_EQ(window.vertices.size(), 8u);
    // Left eye on the left half, right eye on the right half.
    EXPECT_EQ(window.vertices[0], glm::vec3(0, 0, 0));
    EXPECT_EQ(window.vertices[2], glm::vec3(960, 1080, 0));
    EXPECT_EQ(window.vertices[4], glm::vec3(960, 0, 0));
    EXPECT_EQ(window.vertices[6], glm::vec3(1920, 1080, 0));

    // Stopping the display must take effect with the next frame: the offscreen draw plus one
    // window draw make 2, and the window again uses the camera's plain view-projection.
    engine::xr::XRManager::instance().stopSubsystems();
    tick();
    ASSERT_EQ(renderer.draws.size(), 2u);  // mono again
    EXPECT_EQ(renderer.draws[1].target, nullptr);
    EXPECT_EQ(renderer.draws[1].viewProjection, camera->viewProjection());
}

}  // namespace
