#pragma once
// Screens of the application drawn by the GL renderer on SDL's offscreen
// driver (Mesa's software rasteriser), read back as pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/GLRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "support/AppFixture.h"
#include "support/SuiteWindow.h"

namespace vyrtest {

// A frame's pixels, (x, y) from the bottom-left.
struct Frame {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    glm::ivec3 at(int x, int y) const {
        const uint8_t* p = &px[(size_t(h - 1 - y) * w + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // Mean of the three channels.
    int brightness(int x, int y) const {
        glm::ivec3 c = at(x, y);
        return (c.r + c.g + c.b) / 3;
    }
};

inline bool near(glm::ivec3 a, glm::ivec3 b, int tolerance = 12) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Any engine fixture, drawn by a GL renderer on a 1920 x 1080 offscreen window.
template <typename Base>
class OnGL : public Base {
protected:
    using Base::Base;
    static void SetUpTestSuite() { window_.open(); }
    static void TearDownTestSuite() { window_.close(); }

    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no offscreen GL: " << window_.skipReason();
        renderer = std::make_unique<engine::render::GLRenderer>([] { return window_->drawableSize(); });
        renderSystem = std::make_unique<engine::render::RenderSystem>(this->engine, *renderer);
    }
    void TearDown() override {
        // Players and their pictures go before the renderer, as at exit.
        for (engine::SceneObject* root : this->engine.allRoots()) this->engine.destroyImmediate(root);
        this->tick();
        renderSystem.reset();
        renderer.reset();
    }

    // The pixels of the frame drawn last.
    Frame pixels() {
        Frame f;
        f.px = renderer->readPixels(nullptr, f.w, f.h);
        return f;
    }
    Frame frame(double dt = 1.0 / 60.0) {
        this->tick(dt);
        return pixels();
    }
    // Writes the frame to the working folder when VYR_KEEP_FRAMES is set, to look at.
    static void keep(const Frame& f, const std::string& name) {
        if (std::getenv("VYR_KEEP_FRAMES")) engine::render::writePng(name + ".png", f.w, f.h, f.px.data());
    }

    static inline vyrtest::SuiteWindow window_;
    std::unique_ptr<engine::render::GLRenderer> renderer;
    std::unique_ptr<engine::render::RenderSystem> renderSystem;
};

}  // namespace vyrtest
