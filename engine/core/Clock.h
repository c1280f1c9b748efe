#pragma once
// Source of real time, in seconds. The program uses SteadyClock; tests inject
// a ManualClock so that real-time waits are deterministic.
#include <chrono>

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
    // Blocks until now() >= t; a manual clock jumps there instead.
    virtual void sleepUntil(double t) = 0;
};

class SteadyClock final : public Clock {
public:
    SteadyClock() : start_(std::chrono::steady_clock::now()) {}
    double now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    void sleepUntil(double t) override;

private:
    std::chrono::steady_clock::time_point start_;
};

class ManualClock final : public Clock {
public:
    double now() const override { return now_; }
    void sleepUntil(double t) override {
        if (t > now_) now_ = t;
    }
    void advance(double seconds) { now_ += seconds; }
    void set(double t) { now_ = t; }

private:
    double now_ = 0.0;
};

}  // namespace engine
