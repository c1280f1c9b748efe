#pragma once
// Drives an engine frame by frame. The program runs it on a SteadyClock,
// paced to the target frame rate; tests run it on a ManualClock with tick().
#include <functional>

#include "engine/core/Engine.h"

namespace engine {

class FramePump {
public:
    explicit FramePump(Engine& engine) : engine_(engine), last_(engine.clock().now()) {}

    // Advances the clock by dt (a manual clock jumps; a real one sleeps) and
    // runs one frame of exactly dt.
    void tick(double dt);
    void tickFrames(int frames, double dt) {
        for (int i = 0; i < frames; ++i) tick(dt);
    }
    // Runs one frame measured on the clock, then waits out the rest of the
    // frame period when a target frame rate is set.
    void runFrame();
    // Runs frames until maxFrames have run (negative: no limit), the engine
    // asks to quit, a stop signal arrived (StopSignal), or between() returns
    // false. Returns the frames run.
    long run(long maxFrames, const std::function<bool()>& between = {});

private:
    Engine& engine_;
    double last_;
    double nextDeadline_ = -1;
};

}  // namespace engine
