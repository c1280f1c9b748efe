#pragma once
// An offscreen GL window, its renderer and render system, a main camera
// clearing to 0.1 grey and a canvas drawn through it: the set-up of the
// picture tests that read back what a canvas drew. Skips where no
// offscreen GL is to be had.
#include <gtest/gtest.h>

#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "support/EngineFixture.h"

namespace vyrtest {

class GLCanvasTest : public EngineTest {
protected:
    void SetUp() override {
        engine::render::WindowOptions o;
        o.headless = true;
        std::string error;
        window = engine::render::Window::open(o, &error);
        if (!window) GTEST_SKIP() << "no offscreen GL: " << error;
        renderer = std::make_unique<engine::render::GLRenderer>([this] { return window->drawableSize(); });
        renderSystem = std::make_unique<engine::render::RenderSystem>(engine, *renderer);
        auto* camera = engine.createObject("Main Camera")->addComponent<engine::render::Camera>();
        camera->setMain(true);
        camera->setBackgroundColor({0.1f, 0.1f, 0.1f, 1});
        canvas = engine.createObject("Canvas");
        canvas->addComponent<engine::ui::Canvas>()->setWorldCamera(camera);
    }
    void TearDown() override {
        renderSystem.reset();
        renderer.reset();
        window.reset();
    }

    struct Frame {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        long calls = 0;                      // draw calls the frame took
        glm::ivec3 at(int x, int y) const {  // from the bottom-left
            const uint8_t* p = &px[(size_t(h - 1 - y) * w + x) * 4];
            return {p[0], p[1], p[2]};
        }
    };
    // Runs one frame and reads back what it drew.
    Frame frame() {
        Frame f;
        long before = renderer->stats().drawCalls;
        tick();
        f.calls = renderer->stats().drawCalls - before;
        f.px = renderer->readPixels(nullptr, f.w, f.h);
        return f;
    }

    std::unique_ptr<engine::render::Window> window;
    std::unique_ptr<engine::render::GLRenderer> renderer;
    std::unique_ptr<engine::render::RenderSystem> renderSystem;
    engine::SceneObject* canvas = nullptr;
};

}  // namespace vyrtest
