#pragma once
// An offscreen GL window, its renderer and render system, a main camera
// clearing to 0.1 grey and a canvas drawn through it: the set-up of the
// picture tests that read back what a canvas drew. Skips where no
// offscreen GL is to be had.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <utility>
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

    // The batched frame (pictures on the atlas) and the unbatched one (the
    // reference path: glyph by glyph, slice by slice).
    std::pair<Frame, Frame> both() {
        renderer->setBatching(true);
        Frame batched = frame();
        renderer->setBatching(false);
        Frame plain = frame();
        renderer->setBatching(true);
        return {std::move(batched), std::move(plain)};
    }
    struct Difference {
        int worst = 0;
        double mean = 0;  // over the pixels either frame inked
        long inked = 0;
    };
    static Difference compare(const Frame& a, const Frame& b) {
        Difference d;
        long sum = 0;
        for (size_t i = 0; i + 3 < a.px.size() && a.px.size() == b.px.size(); i += 4) {
            bool ink = a.px[i] > 60 || b.px[i] > 60;  // red: the clear colour holds 26
            if (!ink) continue;
            ++d.inked;
            for (int c = 0; c < 3; ++c) {
                int diff = std::abs(int(a.px[i + c]) - int(b.px[i + c]));
                d.worst = std::max(d.worst, diff);
                sum += diff;
            }
        }
        d.mean = d.inked ? double(sum) / double(3 * d.inked) : 0;
        return d;
    }

    std::unique_ptr<engine::render::Window> window;
    std::unique_ptr<engine::render::GLRenderer> renderer;
    std::unique_ptr<engine::render::RenderSystem> renderSystem;
    engine::SceneObject* canvas = nullptr;
};

}  // namespace vyrtest
