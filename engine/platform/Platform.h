#pragma once
// The runtime the application believes it runs on. The desktop build is
// LinuxDesktop unless the simulated device is attached, which makes it Android.
// Set once at start-up (or by a test, through ScopedRuntime).
#include <string>

namespace engine {

enum class RuntimePlatform { LinuxDesktop, Android };

class Platform {
public:
    static RuntimePlatform runtime();
    static void setRuntime(RuntimePlatform p);
    static bool isAndroid() { return runtime() == RuntimePlatform::Android; }
    // "LinuxDesktop" or "Android".
    static std::string name();

    // With the simulated device the device's "/sdcard/..." lives under this
    // folder; empty (the default) leaves paths as they are.
    static void setSdcardRoot(std::string dir);
    static std::string sdcardRoot();
    // "/sdcard" or "/sdcard/..." moved under the sdcard root; any other path unchanged.
    static std::string mapDevicePath(const std::string& path);
};

class ScopedRuntime {
public:
    explicit ScopedRuntime(RuntimePlatform p) : previous_(Platform::runtime()) { Platform::setRuntime(p); }
    ~ScopedRuntime() { Platform::setRuntime(previous_); }

private:
    RuntimePlatform previous_;
};

class ScopedSdcardRoot {
public:
    explicit ScopedSdcardRoot(std::string dir) : previous_(Platform::sdcardRoot()) {
        Platform::setSdcardRoot(std::move(dir));
    }
    ~ScopedSdcardRoot() { Platform::setSdcardRoot(previous_); }

private:
    std::string previous_;
};

}  // namespace engine
