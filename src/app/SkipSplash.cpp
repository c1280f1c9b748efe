/*
 * Runs the installed stop call on one background task per process and keeps its future, so that
 * Wait and the reset can join it.
 */
#include "app/SkipSplash.h"

#include <future>
#include <mutex>

#include "engine/core/ProcessState.h"

namespace {
std::future<void>& task() {
    static std::future<void> f;  // joined at exit by its destructor
    return f;
}
std::mutex startLock;
bool started = false;

[[maybe_unused]] const bool kSkipSplashResets = engine::ProcessState::onReset("SkipSplash", [] {
    SkipSplash::Wait();
    std::lock_guard lock(startLock);
    started = false;
    task() = {};
});
}  // namespace

std::function<void()>& SkipSplash::StopSplash() {
    static std::function<void()> stop;
    return stop;
}

void SkipSplash::BeforeSplashScreen() {
    std::lock_guard lock(startLock);
    if (started) return;
    started = true;
    // The future has to be stored: one from std::async blocks in its destructor, so dropping it
    // here would make the call synchronous.
    task() = std::async(std::launch::async, AsyncSkip);
}

void SkipSplash::AsyncSkip() {
    if (auto& stop = StopSplash()) stop();
}

void SkipSplash::Wait() {
    if (task().valid()) task().wait();
}
