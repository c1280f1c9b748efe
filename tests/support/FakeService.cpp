/*
 * Plays the Java side of the service bridge. A class lookup leads through a Companion and its
 * getInstance to one of two scripted objects, which write each call down as text and answer it by
 * method name. Both objects hold references to the service's call list, answers and mutex, so
 * their calls form one sequence and the service must outlive their use.
 */
#include "support/FakeService.h"

namespace vyrtest {

using namespace engine::java;

std::string describe(const Value& v) {
    // The quotes keep the string "true" apart from the boolean true in recorded calls.
    if (auto* s = std::get_if<std::string>(&v)) return "\"" + *s + "\"";
    if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (auto* i = std::get_if<std::int32_t>(&v)) return std::to_string(*i);
    if (auto* o = std::get_if<JavaRef>(&v)) return *o ? (*o)->className() : "null";
    return typeName(v);
}

Value FakeObject::invoke(const std::string& method, const Args& args) {
    std::string call = method + "(";
    // A call of send with 3 and the string a is recorded as send(3, "a").
    for (size_t i = 0; i < args.size(); ++i) call += (i ? ", " : "") + describe(args[i]);
    call += ")";
    std::lock_guard lock(mutex_);
    // Recorded before the answer is looked up, so a call that ends in a JavaError is listed too.
    calls_.push_back(call);
    for (auto& a : args)
        if (auto* o = std::get_if<JavaRef>(&a); o && dynamic_cast<JavaProxy*>(o->get())) proxies.push_back(*o);
    // Methods whose names begin with set succeed with an empty value before the table is
    // consulted, so an answer entered for one has no effect.
    if (method.rfind("set", 0) == 0) return {};
    auto it = answers_.find(method);
    if (it == answers_.end()) throw JavaError("RuntimeException: no answer for " + method);
    return it->second;
}

namespace {

class EventObject : public JavaObject {
public:
    explicit EventObject(std::int32_t index) : JavaObject("com.vyr.ar.ovrin.event.VyrXRMenuEvent"), index_(index) {}

protected:
    Value invoke(const std::string& m, const Args& a) override { noSuchMethod(m, a); }
    std::int32_t intField(const std::string& name) override {
        return name == "index" ? index_ : JavaObject::intField(name);
    }

private:
    std::int32_t index_;
};

class Companion : public JavaObject {
public:
    explicit Companion(JavaRef instance) : JavaObject("Companion"), instance_(std::move(instance)) {}

protected:
    Value invoke(const std::string& m, const Args& a) override {
        if (m == "getInstance") return instance_;
        noSuchMethod(m, a);
    }

private:
    JavaRef instance_;
};

class FakeClass : public JavaClassImpl {
public:
    explicit FakeClass(JavaRef companion) : companion_(std::make_shared<Companion>(std::move(companion))) {}
    Value staticField(const std::string& name) override {
        if (name == "Companion") return companion_;
        throw JavaError("NoSuchFieldError: " + name);
    }
    Value callStatic(const std::string& m, const Args&) override { throw JavaError("NoSuchMethodError: " + m); }
    JavaRef construct(const Args&) override { throw JavaError("InstantiationException"); }

private:
    JavaRef companion_;
};

class Activity : public JavaObject {
public:
    Activity() : JavaObject("android.app.Activity") {}

protected:
    Value invoke(const std::string& m, const Args& a) override { noSuchMethod(m, a); }
};

}  // namespace

FakeService::FakeService() {
    manager = std::make_shared<FakeObject>("com.vyr.ar.ovrin.VyrXROperatorManager", calls, mutex, answers);
    tool = std::make_shared<FakeObject>("com.vyr.lumoraspace.LumoraOvrinTool", calls, mutex, answers);
    activity = std::make_shared<Activity>();
}

std::shared_ptr<JavaClassImpl> FakeService::findClass(const std::string& path) {
    // Checked first, so a test can withdraw a class that would otherwise be found.
    if (missingClasses.count(path)) return nullptr;
    // The class object is new on each lookup but wraps the same manager, so calls land in one
    // record whichever lookup they came through.
    if (path == "com.vyr.ar.ovrin.VyrXROperatorManager") return std::make_shared<FakeClass>(manager);
    if (path == "com.vyr.lumoraspace.LumoraOvrinTool") return std::make_shared<FakeClass>(tool);
    return nullptr;
}

std::vector<std::string> FakeService::takeCalls() {
    std::lock_guard lock(mutex);
    // Leaves the list empty, so the next take returns only later calls.
    return std::exchange(calls, {});
}

JavaRef FakeService::proxy(const std::string& registration) {
    // The proxies list is filled under this same mutex when a call arrives, possibly on another
    // thread.
    std::lock_guard lock(mutex);
    static const std::map<std::string, std::string> interfaces = {
        {"setVyrXRClientOperator", "com.vyr.ar.ovrin.operator.VyrXRClientOperator"},
        {"setVyrXRAuthOperator", "com.vyr.ar.ovrin.operator.VyrXRAuthOperator"},
        {"setVyrXRControllerOperator", "com.vyr.ar.ovrin.operator.VyrXRControllerOperator"},
        {"setVyrXRVoiceOperator", "com.vyr.ar.ovrin.operator.VyrXRVoiceOperator"},
    };
    // Only the manager's proxies are searched, and the earliest match wins. Null means a known
    // registration without a proxy so far; a name outside the table makes at() throw.
    for (auto& p : manager->proxies)
        if (p->className() == interfaces.at(registration)) return p;
    return nullptr;
}

JavaRef MakeEvent(std::int32_t index) { return std::make_shared<EventObject>(index); }

void ResetServiceBridge() {
    // The check keeps a reset from asking for an instance when there is none to release.
    if (VyrSDK::VyrXRManager::HasInstance()) VyrSDK::VyrXRManager::Instance().Release();
    VyrTouch::ControllerModule.reset();
    VyrTouch::GlobalBack.clear();
    VyrSDK::VyrControllerModule::QueueASMessageKeyEventReceiver.Clear();
    VyrSDK::VyrControllerModule::QueueASMessageTouchEventReceiver.Clear();
    VyrSDK::VyrXRClientModule::QueueASMessageAppReadyReceiver.Clear();
    VyrSDK::VyrAuthModule::QueueASMessageAuthLogoutReceiver.Clear();
}

// Members are built before this body and destroyed after the destructor's body, so both resets run
// with the fake backend installed.
DeviceScope::DeviceScope() { ResetServiceBridge(); }
DeviceScope::~DeviceScope() { ResetServiceBridge(); }

}  // namespace vyrtest
