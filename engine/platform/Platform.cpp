#include "engine/platform/Platform.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<RuntimePlatform> gRuntime{RuntimePlatform::LinuxDesktop};
}

RuntimePlatform Platform::runtime() { return gRuntime.load(); }
void Platform::setRuntime(RuntimePlatform p) { gRuntime.store(p); }

}  // namespace engine
