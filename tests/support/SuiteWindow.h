#pragma once
// One offscreen GL window for a whole test suite: opening one costs more than
// most of the tests it serves. Open it in SetUpTestSuite and close it in
// TearDownTestSuite; a test skips with skipReason() when it could not open.
#include <memory>
#include <string>

#include "engine/render/Window.h"

namespace vyrtest {

class SuiteWindow {
public:
    void open(int width = 1920, int height = 1080) {
        engine::render::WindowOptions o;
        o.headless = true;
        o.width = width;
        o.height = height;
        skipReason_.clear();
        window_ = engine::render::Window::open(o, &skipReason_);
    }
    void close() {
        window_.reset();
        skipReason_.clear();
    }

    explicit operator bool() const { return window_ != nullptr; }
    engine::render::Window* operator->() const { return window_.get(); }
    engine::render::Window* get() const { return window_.get(); }
    const std::string& skipReason() const { return skipReason_; }

private:
    std::unique_ptr<engine::render::Window> window_;
    std::string skipReason_;
};

}  // namespace vyrtest
