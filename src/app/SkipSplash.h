#pragma once
// Cuts the platform's splash screen short. The desktop has no splash screen,
// so there the hook runs and changes nothing visible; a platform with one
// installs its stop call in StopSplash().
#include <functional>

class SkipSplash {
public:
    // Once per process, at load; later calls do nothing.
    static void BeforeSplashScreen();
    // Runs on a background task.
    static void AsyncSkip();
    static std::function<void()>& StopSplash();
    // Waits for the background task started by BeforeSplashScreen, if any.
    static void Wait();
};
