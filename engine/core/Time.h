#pragma once
// Frame time of one engine. Written only by the engine's frame; read anywhere
// on the main thread. During the fixed-step pass deltaTime() reads the fixed
// step, as the fixed hooks expect.
namespace engine {

class Time {
public:
    double deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    double unscaledDeltaTime() const { return unscaledDeltaTime_; }
    double time() const { return inFixedStep_ ? fixedTime_ : time_; }
    double unscaledTime() const { return unscaledTime_; }
    double fixedTime() const { return fixedTime_; }
    // Real seconds since the engine started, sampled at the start of the frame.
    double realtimeSinceStartup() const { return realtime_; }
    long frameCount() const { return frameCount_; }
    const long& frameCountRef() const { return frameCount_; }  // routines read it where they wait
    bool inFixedStep() const { return inFixedStep_; }

    double timeScale() const { return timeScale_; }
    void setTimeScale(double s) { timeScale_ = s < 0 ? 0 : s; }
    double fixedDeltaTime() const { return fixedDeltaTime_; }
    void setFixedDeltaTime(double s) { fixedDeltaTime_ = s > 0 ? s : fixedDeltaTime_; }
    // Longest frame the game clock accepts; also bounds fixed-step catch-up.
    double maximumDeltaTime() const { return maximumDeltaTime_; }
    void setMaximumDeltaTime(double s) { maximumDeltaTime_ = s > 0 ? s : maximumDeltaTime_; }
    // Frames per second the frame pump paces to; -1 runs unpaced.
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }

private:
    friend class Engine;
    double deltaTime_ = 0, unscaledDeltaTime_ = 0, time_ = 0, unscaledTime_ = 0;
    double fixedTime_ = 0, fixedAccumulator_ = 0, realtime_ = 0;
    long frameCount_ = 0;
    bool inFixedStep_ = false;
    double timeScale_ = 1.0, fixedDeltaTime_ = 0.02, maximumDeltaTime_ = 1.0 / 3.0;
    int targetFrameRate_ = -1;
};

}  // namespace engine
