#pragma once
// A scripted Java side for the service bridge: the operator manager and the
// Android-side tool record every call ("method(arg, ...)") and answer from a
// table; a missing answer is a Java error.
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/JavaBridge.h"
#include "engine/platform/Platform.h"
#include "service/VyrXRManager.h"
#include "service/VyrTouch.h"

namespace vyrtest {

std::string describe(const engine::java::Value& v);

class FakeObject : public engine::java::JavaObject {
public:
    FakeObject(std::string cls, std::vector<std::string>& calls, std::mutex& mutex,
               std::map<std::string, engine::java::Value>& answers)
        : JavaObject(std::move(cls)), calls_(calls), mutex_(mutex), answers_(answers) {}

    std::vector<engine::java::JavaRef> proxies;  // arguments that were proxies

protected:
    engine::java::Value invoke(const std::string& method, const engine::java::Args& args) override;

private:
    std::vector<std::string>& calls_;
    std::mutex& mutex_;
    std::map<std::string, engine::java::Value>& answers_;
};

class FakeService : public engine::java::JavaBackend {
public:
    FakeService();

    std::string name() const override { return "fake"; }
    std::shared_ptr<engine::java::JavaClassImpl> findClass(const std::string& path) override;
    engine::java::JavaRef currentActivity() override { return activity; }

    std::vector<std::string> takeCalls();
    // The proxy registered with `registration`, or null.
    engine::java::JavaRef proxy(const std::string& registration);

    std::map<std::string, engine::java::Value> answers;  // by method name
    std::set<std::string> missingClasses;
    std::vector<std::string> calls;
    std::mutex mutex;
    std::shared_ptr<FakeObject> manager, tool;
    engine::java::JavaRef activity;
};

// An event object of the service with an int field "index".
engine::java::JavaRef MakeEvent(std::int32_t index);

// On Android with the fake service installed; the bridge's statics are reset
// before and after.
struct DeviceScope {
    std::shared_ptr<FakeService> service = std::make_shared<FakeService>();
    engine::ScopedRuntime runtime{engine::RuntimePlatform::Android};
    engine::java::ScopedJavaBackend backend{service};
    DeviceScope();
    ~DeviceScope();
};

void ResetServiceBridge();

}  // namespace vyrtest
