/*
 * Holds the process-wide runtime choice and the folder that stands in for the device's storage.
 * The runtime is an atomic and the folder string is guarded by a mutex, so each can be read while
 * another thread sets it.
 */
#include "engine/platform/Platform.h"

#include <atomic>
#include <mutex>

#include "engine/core/ProcessState.h"

namespace engine {

namespace {
std::atomic<RuntimePlatform> gRuntime{RuntimePlatform::LinuxDesktop};
std::mutex gRootMutex;
std::string gSdcardRoot;
// Tests in one executable must each start from a fresh process's state.
[[maybe_unused]] const bool kPlatformResets = ProcessState::onReset("Platform", [] {
    Platform::setRuntime(RuntimePlatform::LinuxDesktop);
    Platform::setSdcardRoot("");
});
}  // namespace

RuntimePlatform Platform::runtime() { return gRuntime.load(); }
void Platform::setRuntime(RuntimePlatform p) { gRuntime.store(p); }

std::string Platform::name() { return isAndroid() ? "Android" : "LinuxDesktop"; }

// Trailing slashes go because mapped paths bring their own: "/tmp/dev/" is stored as "/tmp/dev".
void Platform::setSdcardRoot(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    std::lock_guard lock(gRootMutex);
    gSdcardRoot = std::move(dir);
}

std::string Platform::sdcardRoot() {
    std::lock_guard lock(gRootMutex);
    return gSdcardRoot;
}

std::string Platform::mapDevicePath(const std::string& path) {
    static const std::string prefix = "/sdcard";
    // One copy serves both the test and the result, so a concurrent change cannot mix two roots.
    std::string root = sdcardRoot();
    if (root.empty() || path.compare(0, prefix.size(), prefix) != 0) return path;
    if (path.size() > prefix.size() && path[prefix.size()] != '/') return path;  // "/sdcardX"
    // With root "/tmp/dev", "/sdcard/a.txt" keeps "/a.txt" and becomes "/tmp/dev/a.txt".
    return root + path.substr(prefix.size());
}

}  // namespace engine
