#include "engine/platform/JavaBridge.h"

#include <mutex>

#include "engine/core/ProcessState.h"

namespace engine::java {

namespace {

class NoneBackend : public JavaBackend {
public:
    std::string name() const override { return "none"; }
    std::shared_ptr<JavaClassImpl> findClass(const std::string&) override { return nullptr; }
    JavaRef currentActivity() override { throw JavaError("no Java runtime: there is no current activity"); }
};

std::mutex gMutex;
std::shared_ptr<JavaBackend>& slot() {
    // Built on first use, so it is ready even for calls made during static initialisation.
    static std::shared_ptr<JavaBackend> b = std::make_shared<NoneBackend>();
    return b;
}

// Tests in one executable must each start from a fresh process's state.
[[maybe_unused]] const bool kJavaBridgeResets = ProcessState::onReset("JavaBridge",
                                                                      [] { JavaBridge::setBackend(nullptr); });

}  // namespace

std::shared_ptr<JavaBackend> JavaBridge::backend() {
    std::lock_guard lock(gMutex);
    // The returned copy keeps a backend alive for its caller after setBackend() replaces it.
    return slot();
}

void JavaBridge::setBackend(std::shared_ptr<JavaBackend> b) {
    std::lock_guard lock(gMutex);
    slot() = b ? std::move(b) : std::make_shared<NoneBackend>();
}

}  // namespace engine::java
