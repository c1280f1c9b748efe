#pragma once
// A fresh engine on a manual clock for each test, with a frame pump and a
// log capture.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/FramePump.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

namespace vyrtest {

// Puts process-wide state back as a new process has it, before the test's
// engine exists and again after it is gone (declared first, so it outlives it).
struct FreshProcessState {
    FreshProcessState() { engine::ProcessState::resetAll(); }
    ~FreshProcessState() { engine::ProcessState::resetAll(); }
};

class EngineTest : public ::testing::Test {
protected:
    FreshProcessState freshProcessState;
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
    // For work on other threads: runs frames, sleeping a little between them,
    // until pred holds or the real-time watchdog fires.
    bool tickUntilReal(const std::function<bool()>& pred, double timeoutSeconds = 10.0, double dt = 1.0 / 60.0) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (pred()) return true;
            tick(dt);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pred();
    }
    // Starts the stereo display as the program does: the XR loader's
    // initialisation as a routine, then its subsystems. True once it is active.
    bool startStereoDisplay(int maxFrames = 30);
};

}  // namespace vyrtest
