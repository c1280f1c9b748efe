#pragma once
// The runtime the application believes it runs on. The desktop build is
// LinuxDesktop unless the simulated device is attached, which makes it Android.
// Set once at start-up (or by a test, through ScopedRuntime).
namespace engine {

enum class RuntimePlatform { LinuxDesktop, Android };

class Platform {
public:
    static RuntimePlatform runtime();
    static void setRuntime(RuntimePlatform p);
    static bool isAndroid() { return runtime() == RuntimePlatform::Android; }
};

class ScopedRuntime {
public:
    explicit ScopedRuntime(RuntimePlatform p) : previous_(Platform::runtime()) { Platform::setRuntime(p); }
    ~ScopedRuntime() { Platform::setRuntime(previous_); }

private:
    RuntimePlatform previous_;
};

}  // namespace engine
