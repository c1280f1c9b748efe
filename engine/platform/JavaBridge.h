#pragma once
// The Java bridge: which backend answers the application's Java calls.
// "none" (off the device) knows no class and has no activity, so every call
// raises JavaError; the simulated device installs its own backend. Nothing
// above this layer knows which one runs.
//
// Threading: the backend is swapped at start-up (or by a test); calls may
// come from any thread and keep the backend they started with alive.
#include <memory>
#include <string>

#include "engine/platform/JavaClass.h"
#include "engine/platform/JavaObject.h"

namespace engine::java {

class JavaBackend {
public:
    virtual ~JavaBackend() = default;
    virtual std::string name() const = 0;
    // nullptr when the class is unknown.
    virtual std::shared_ptr<JavaClassImpl> findClass(const std::string& path) = 0;
    // The application's current activity; throws JavaError when there is none.
    virtual JavaRef currentActivity() = 0;
};

class JavaBridge {
public:
    static std::shared_ptr<JavaBackend> backend();
    // nullptr puts the "none" backend back.
    static void setBackend(std::shared_ptr<JavaBackend> backend);
    static JavaRef currentActivity() { return backend()->currentActivity(); }
};

class ScopedJavaBackend {
public:
    explicit ScopedJavaBackend(std::shared_ptr<JavaBackend> b) : previous_(JavaBridge::backend()) {
        JavaBridge::setBackend(std::move(b));
    }
    ~ScopedJavaBackend() { JavaBridge::setBackend(previous_); }
    ScopedJavaBackend(const ScopedJavaBackend&) = delete;
    ScopedJavaBackend& operator=(const ScopedJavaBackend&) = delete;

private:
    std::shared_ptr<JavaBackend> previous_;
};

}  // namespace engine::java
