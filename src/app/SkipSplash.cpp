#include "app/SkipSplash.h"

#include <future>
#include <mutex>

namespace {
std::future<void>& task() {
    static std::future<void> f;  // joined at exit by its destructor
    return f;
}
std::once_flag started;
}  // namespace

std::function<void()>& SkipSplash::StopSplash() {
    static std::function<void()> stop;
    return stop;
}

void SkipSplash::BeforeSplashScreen() {
    std::call_once(started, [] { task() = std::async(std::launch::async, AsyncSkip); });
}

void SkipSplash::AsyncSkip() {
    if (auto& stop = StopSplash()) stop();
}

void SkipSplash::Wait() {
    if (task().valid()) task().wait();
}
