/*
 * Keeps the device's state behind one mutex and turns driver lines into state changes or calls on
 * the application's registered proxies. A line is parsed, its fields are checked by the small
 * helpers below, and only then does the matching branch act; the helpers throw BadRequest, which
 * handleDriverLine turns into an error line. Getters return copies taken under the lock. The sink,
 * the finish callback and the proxies are copied out first and called unlocked, because the mutex
 * is not recursive and they may call back into this class.
 */
#include "sim/device/DeviceCore.h"

#include <dlfcn.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/platform/JavaObject.h"

namespace vyrsim {

using engine::java::Args;
using engine::java::JavaRef;
using engine::java::Value;
using nlohmann::ordered_json;

namespace {

// The service's event objects: opaque except for their "index".
class EventObject : public engine::java::JavaObject {
public:
    EventObject(std::string cls, std::int32_t index) : JavaObject(std::move(cls)), index_(index) {}

protected:
    Value invoke(const std::string& method, const Args& args) override { noSuchMethod(method, args); }
    // Names other than "index" go to the base class, which decides how an unknown field is
    // answered.
    std::int32_t intField(const std::string& name) override {
        if (name == "index") return index_;
        return JavaObject::intField(name);
    }

private:
    std::int32_t index_;
};

// Thrown by the field helpers and caught in handleDriverLine, which puts the op in front: "key:
// "index" is missing".
struct BadRequest {
    std::string message;
};

// The reference points into j, so it is valid only while the request lives.
const ordered_json& field(const ordered_json& j, const char* name) {
    auto it = j.find(name);
    if (it == j.end()) throw BadRequest{std::string("\"") + name + "\" is missing"};
    return *it;
}

std::int32_t intField(const ordered_json& j, const char* name) {
    const ordered_json& v = field(j, name);
    if (!v.is_number_integer()) throw BadRequest{std::string("\"") + name + "\" must be an integer"};
    // The parser stores non-negative integers as unsigned, so the two kinds are checked apart.
    // Read as signed, 18446744073709551615 would become -1 and pass; here it is compared unsigned
    // and refused.
    if (v.is_number_unsigned() ? v.get<std::uint64_t>() > 0x7fffffffu
                               : (v.get<std::int64_t>() < INT32_MIN || v.get<std::int64_t>() > INT32_MAX))
        throw BadRequest{std::string("\"") + name + "\" is out of range"};
    return v.get<std::int32_t>();
}

float floatField(const ordered_json& j, const char* name) {
    const ordered_json& v = field(j, name);
    // Integers are accepted too: 3 reads as 3.0f.
    if (!v.is_number()) throw BadRequest{std::string("\"") + name + "\" must be a number"};
    return v.get<float>();
}

bool boolField(const ordered_json& j, const char* name) {
    const ordered_json& v = field(j, name);
    if (!v.is_boolean()) throw BadRequest{std::string("\"") + name + "\" must be true or false"};
    return v.get<bool>();
}

// A string or null; absent reads as null.
Value textField(const ordered_json& j, const char* name) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return {};
    if (!it->is_string()) throw BadRequest{std::string("\"") + name + "\" must be a string or null"};
    return it->get<std::string>();
}

// Refuses fields the op does not know, so a misspelt optional field such as "customvalue" gives an
// error instead of silently reading as null.
void expectOnly(const ordered_json& j, std::initializer_list<const char*> names) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = it.key() == "op";
        for (const char* n : names) known |= it.key() == n;
        if (!known) throw BadRequest{"unexpected field \"" + it.key() + "\""};
    }
}

// Indent -1 keeps the object on one line, as the channel's framing needs; line breaks inside
// strings come out escaped. Invalid UTF-8 is replaced, where the default handler would throw.
std::string dump(const ordered_json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

std::string errorLine(const std::string& message) {
    ordered_json j;
    j["op"] = "error";
    j["error"] = message;
    return dump(j);
}

using SetTouchFn = void(float, float, std::int32_t);

// Looks up the touch entry point on first use and keeps the outcome, including a failure: a
// library that turns up later is not tried again. An empty variable counts as unset. The handle is
// never closed, so the pointer stays valid.
SetTouchFn* arClientFeed() {
    static SetTouchFn* fn = [] {
        const char* env = std::getenv("VYR_AR_CLIENT_LIB");
        void* h = dlopen((env && *env) ? env : "libar_client.so", RTLD_NOW | RTLD_LOCAL);
        return h ? reinterpret_cast<SetTouchFn*>(dlsym(h, "VyrSimArSetVirtualTouch")) : nullptr;
    }();
    return fn;
}

}  // namespace

void DeviceCore::setSink(std::function<void(const std::string&)> sink) {
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

void DeviceCore::setOnFinish(std::function<void()> onFinish) {
    std::lock_guard lock(mutex_);
    onFinish_ = std::move(onFinish);
}

void DeviceCore::report(const ordered_json& line) {
    // Copied so that the lock is free while the sink runs; a sink replaced meanwhile may still
    // receive this line.
    std::function<void(const std::string&)> sink;
    {
        std::lock_guard lock(mutex_);
        sink = sink_;
    }
    if (sink) sink(dump(line));
}

DeviceConfig DeviceCore::config() const {
    std::lock_guard lock(mutex_);
    return config_;
}

bool DeviceCore::appReady() const {
    std::lock_guard lock(mutex_);
    return appReady_;
}

bool DeviceCore::headLocked() const {
    std::lock_guard lock(mutex_);
    // Both -1 (power-on) and 0 read as unlocked.
    return headLock_ == 1;
}

void DeviceCore::setHeadLocked(bool locked) {
    std::lock_guard lock(mutex_);
    headLock_ = locked ? 1 : 0;
}

std::string DeviceCore::controllerTag() const {
    std::lock_guard lock(mutex_);
    return controllerTag_;
}

void DeviceCore::setControllerTag(std::string tag) {
    std::lock_guard lock(mutex_);
    controllerTag_ = std::move(tag);
}

void DeviceCore::registerOperator(const std::string& role, JavaRef proxy) {
    std::lock_guard lock(mutex_);
    // Registering a role again replaces its earlier proxy.
    operators_[role] = std::move(proxy);
}

JavaRef DeviceCore::operatorFor(const std::string& role) const {
    std::lock_guard lock(mutex_);
    auto it = operators_.find(role);
    return it == operators_.end() ? nullptr : it->second;
}

void DeviceCore::finish() {
    std::function<void()> onFinish;
    {
        std::lock_guard lock(mutex_);
        onFinish = onFinish_;
    }
    if (onFinish) onFinish();
}

bool DeviceCore::deliver(const std::string& role, const std::string& method, const Args& args) {
    // The local reference keeps the proxy alive through the call even if the application registers
    // another one meanwhile. The proxy's result is ignored, and a JavaError it raises passes on to
    // handleDriverLine.
    JavaRef proxy = operatorFor(role);
    if (!proxy) return false;
    proxy->call(method, args);
    return true;
}

// A request that is understood gets an ack even when no proxy was there to take it; "delivered"
// then says false. Error lines are for bad requests, a missing touch library and exceptions raised
// by the application.
std::string DeviceCore::handleDriverLine(const std::string& line) {
    ordered_json request;
    try {
        request = ordered_json::parse(line);
    } catch (const nlohmann::json::exception&) {
        return errorLine("not a JSON object");
    }
    if (!request.is_object()) return errorLine("not a JSON object");
    auto opIt = request.find("op");
    if (opIt == request.end() || !opIt->is_string()) return errorLine("\"op\" must be a string");
    const std::string op = opIt->get<std::string>();

    try {
        bool delivered = false;
        // Every field is read and checked before anything changes.
        if (op == "app_ready") {
            expectOnly(request, {});
            {
                // Set before the proxy is called, so an isAppReady made from inside onAppReady
                // already sees true. The block ends the lock before deliver, which takes the same
                // mutex. The flag stays set even if no client proxy is registered.
                std::lock_guard lock(mutex_);
                appReady_ = true;
            }
            delivered = deliver("client", "onAppReady", {});
        } else if (op == "key") {
            expectOnly(request, {"index", "customValue", "json"});
            std::int32_t index = intField(request, "index");
            Value custom = textField(request, "customValue");
            Value json = textField(request, "json");
            JavaRef event = std::make_shared<EventObject>("com.vyr.ar.ovrin.event.VyrXRMenuEvent", index);
            delivered = deliver("controller", "onReceiverKeyEvent", {event, custom, json});
        } else if (op == "touch") {
            expectOnly(request, {"actor", "index", "startX", "startY", "endX", "endY"});
            bool actor = boolField(request, "actor");
            std::int32_t index = intField(request, "index");
            float sx = floatField(request, "startX"), sy = floatField(request, "startY");
            float ex = floatField(request, "endX"), ey = floatField(request, "endY");
            JavaRef event = std::make_shared<EventObject>("com.vyr.ar.ovrin.event.VyrXRSlideEvent", index);
            delivered = deliver("controller", "onReceiverTouchEvent", {actor, event, sx, sy, ex, ey});
        } else if (op == "head_lock") {
            expectOnly(request, {"value"});
            std::int32_t value = intField(request, "value");
            // -1 is allowed so that a driver can put the device back in its power-on state.
            if (value < -1 || value > 1) throw BadRequest{"\"value\" must be -1, 0 or 1"};
            std::lock_guard lock(mutex_);
            headLock_ = value;
            delivered = true;
        } else if (op == "ar_touch") {
            expectOnly(request, {"x", "y", "action"});
            float x = floatField(request, "x"), y = floatField(request, "y");
            std::int32_t action = intField(request, "action");
            if (action < 0 || action > 5) throw BadRequest{"\"action\" must be 0..5"};
            // Resolved only after the fields are checked, so a malformed request is reported as
            // such even without the library.
            SetTouchFn* feed = arClientFeed();
            if (!feed) return errorLine("libar_client is not available");
            feed(x, y, action);
            delivered = true;
        } else if (op == "logout") {
            expectOnly(request, {});
            delivered = deliver("auth", "onLogout", {});
        } else {
            return errorLine("unknown op \"" + op + "\"");
        }
        ordered_json ack;
        ack["op"] = "ack";
        ack["for"] = op;
        ack["delivered"] = delivered;
        return dump(ack);
    } catch (const BadRequest& e) {
        return errorLine(op + ": " + e.message);
    } catch (const engine::java::JavaError& e) {
        return errorLine(op + ": the application raised " + e.what());
    }
}

}  // namespace vyrsim
