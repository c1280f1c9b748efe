#pragma once
// A fresh engine on a manual clock for each test, with a frame pump and a
// log capture.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/FramePump.h"
#include "engine/core/Log.h"

namespace vyrtest {

class EngineTest : public ::testing::Test {
protected:
    engine::ManualClock clock;
    engine::LogCapture log;
    engine::Engine engine{clock};
    engine::FramePump pump{engine};

    void tick(double dt = 1.0 / 60.0) { pump.tick(dt); }
    void frames(int n, double dt = 1.0 / 60.0) { pump.tickFrames(n, dt); }
    // Runs frames until pred holds or the limit passes; false on timeout.
    bool tickUntil(const std::function<bool()>& pred, int maxFrames = 10000, double dt = 1.0 / 60.0) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            tick(dt);
        }
        return pred();
    }
};

}  // namespace vyrtest
