/*
 * Runs one engine frame by frame, with dt given by the caller or measured from last_, the start of
 * the previous frame.
 */
#include "engine/core/FramePump.h"

#include "engine/core/StopSignal.h"

namespace engine {

void FramePump::tick(double dt) {
    engine_.clock().sleepUntil(engine_.clock().now() + dt);
    last_ = engine_.clock().now();
    engine_.runFrame(dt);
}

void FramePump::runFrame() {
    Clock& clock = engine_.clock();
    double now = clock.now();
    double dt = now - last_;
    last_ = now;
    engine_.runFrame(dt);
    int fps = engine_.time().targetFrameRate();
    if (fps > 0) {
        double period = 1.0 / fps;
        // Deadlines step by whole periods, so sleep error does not add up. One more than a period
        // behind restarts from now, so a long stall is not followed by a burst of unpaced frames.
        if (nextDeadline_ < 0 || nextDeadline_ < now - period) nextDeadline_ = now;
        nextDeadline_ += period;
        clock.sleepUntil(nextDeadline_);
    } else {
        nextDeadline_ = -1;
    }
}

long FramePump::run(long maxFrames, const std::function<bool()>& between) {
    long frames = 0;
    while ((maxFrames < 0 || frames < maxFrames) && !engine_.quitRequested() && !StopSignal::requested()) {
        runFrame();
        ++frames;
        if (between && !between()) break;
    }
    return frames;
}

}  // namespace engine
