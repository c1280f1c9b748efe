/*
 * Presents the simulated device to the application as a table of Java classes looked up by path. A
 * call reaches an object's invoke with a method name and arguments, is matched on name and
 * argument count, reads or changes the shared DeviceCore, and is usually reported to the drivers
 * before it returns. The manager and the tool are single objects reached through "Companion" and
 * getInstance, while the AR client and the scanner are constructed on request. Device objects hold
 * the core weakly and raise a JavaError once it is gone.
 */
#include "sim/device/SimJavaBackend.h"

#include <nlohmann/json.hpp>

namespace vyrsim {

using namespace engine::java;
using nlohmann::ordered_json;

namespace {

// Starts a report line. ordered_json keeps insertion order, so "op" comes first and the details
// follow in the order they are added.
ordered_json line(const std::string& op) {
    ordered_json j;
    j["op"] = op;
    return j;
}

// An absent text becomes JSON null, which drivers can tell apart from an empty string.
ordered_json text(const std::optional<std::string>& s) { return s ? ordered_json(*s) : ordered_json(nullptr); }

// A device object: methods by name, checked by argument count and type.
class DeviceObject : public JavaObject {
public:
    DeviceObject(std::string cls, const std::shared_ptr<DeviceCore>& core) : JavaObject(std::move(cls)), core_(core) {}

protected:
    // Weak: the device may stop while the application still holds handles.
    std::shared_ptr<DeviceCore> core() const {
        // The returned pointer keeps the core alive until the caller's expression ends, even if
        // the device stops in between.
        std::shared_ptr<DeviceCore> c = core_.lock();
        if (!c) throw JavaError("DeadObjectException: the device has stopped");
        return c;
    }

private:
    // The core itself owns the Activity, which is a DeviceObject, so a strong pointer here would
    // form a cycle and neither would be freed.
    std::weak_ptr<DeviceCore> core_;
};

class OperatorManager : public DeviceObject {
public:
    using DeviceObject::DeviceObject;

protected:
    // Methods without arguments are matched first, then those with arguments. A known name with
    // the wrong number of arguments matches nothing and ends in noSuchMethod, as an unknown name
    // does.
    Value invoke(const std::string& m, const Args& a) override {
        auto none = [&] { return a.empty(); };
        if (none()) {
            if (m == "getToken") {
                core()->report(line(m));  // the token stays on the device
                return core()->config().token;
            }
            if (m == "isAppReady") return reported(m, core()->appReady());
            if (m == "isLockHeadTracker") return reported(m, core()->headLocked());
            if (m == "getAppStartData") return reported(m, core()->config().startData);
            if (m == "getCurrentControllerTag") return reported(m, core()->controllerTag());
            if (m == "lockHeadTrack" || m == "unLockScreenTrack") {
                // One branch serves both names: "lockHeadTrack" stores true, "unLockScreenTrack"
                // stores false.
                core()->setHeadLocked(m == "lockHeadTrack");
                core()->report(line(m));
                return {};
            }
            if (m == "switchDefaultController") {
                core()->setControllerTag("default");
                core()->report(line(m));
                return {};
            }
            if (m == "resetCenter" || m == "startVoiceService") {
                core()->report(line(m));
                return {};
            }
        }
        if (m == "sendKeyEventToAndroid" && a.size() == 3) {
            ordered_json j = line(m);
            // The arguments are converted while the line is built, so if a conversion throws,
            // nothing has been reported.
            j["ordinal"] = asInt(a[0], "ordinal");
            j["customType"] = text(asString(a[1], "customType"));
            j["json"] = text(asString(a[2], "json"));
            core()->report(j);
            return {};
        }
        if (m == "switchController" && a.size() == 1) {
            std::optional<std::string> tag = asString(a[0], "tag");
            // A null tag is stored as an empty string but reported as null, so a later
            // getCurrentControllerTag returns "" and not null.
            core()->setControllerTag(tag.value_or(""));
            ordered_json j = line(m);
            j["tag"] = text(tag);
            core()->report(j);
            return {};
        }
        if ((m == "isOpenControllerLog" || m == "isUseSystemUI") && a.size() == 1) {
            ordered_json j = line(m);
            j["value"] = asBool(a[0], "value");
            core()->report(j);
            return {};
        }
        // Setter name to role and required interface. The roles must match the names DeviceCore
        // passes to deliver, such as "client" for onAppReady; with a different spelling the proxy
        // would never be found.
        static const std::map<std::string, std::pair<std::string, std::string>> registrations = {
            {"setVyrXRClientOperator", {"client", "com.vyr.ar.ovrin.operator.VyrXRClientOperator"}},
            {"setVyrXRAuthOperator", {"auth", "com.vyr.ar.ovrin.operator.VyrXRAuthOperator"}},
            {"setVyrXRControllerOperator", {"controller", "com.vyr.ar.ovrin.operator.VyrXRControllerOperator"}},
            {"setVyrXRVoiceOperator", {"voice", "com.vyr.ar.ovrin.operator.VyrXRVoiceOperator"}},
        };
        if (auto it = registrations.find(m); it != registrations.end() && a.size() == 1) {
            JavaRef proxy = asObject(a[0], "operator");
            // The cast gives null for a null operator as well as for an object that is not a
            // proxy, so both raise the exception below. The interface name must match exactly.
            auto* p = dynamic_cast<JavaProxy*>(proxy.get());
            if (!p || p->interfaceName() != it->second.second)
                throw JavaError("IllegalArgumentException: " + m + " needs a " + it->second.second);
            // Registered before it is reported, so a driver that reacts to the line at once
            // already reaches the new proxy.
            core()->registerOperator(it->second.first, proxy);
            ordered_json j = line(m);
            j["interface"] = p->interfaceName();
            core()->report(j);
            return {};
        }
        noSuchMethod(m, a);
    }

private:
    // Sends the same value to the drivers and to the caller. T must convert to both JSON and
    // Value; it is bool or std::string here.
    template <typename T>
    Value reported(const std::string& m, T result) {
        ordered_json j = line(m);
        j["result"] = result;
        core()->report(j);
        return result;
    }
};

class LumoraTool : public DeviceObject {
public:
    using DeviceObject::DeviceObject;

protected:
    Value invoke(const std::string& m, const Args& a) override {
        // Taken before the name is looked at, so once the device has stopped even an unknown
        // method raises DeadObjectException.
        DeviceConfig c = core()->config();
        if (m == "getHost" && a.empty()) return reported(m, c.host);
        if (a.size() == 1 && (m == "getAppType" || m == "getLanguage" || m == "isAutoPlay")) {
            JavaRef activity = asObject(a[0], "activity");
            // Compared by identity: it must be the very object currentActivity() hands out. Null
            // is refused separately, so it cannot match an activity that is not set.
            if (!activity || activity != core()->activity())
                throw JavaError("IllegalArgumentException: " + m + " needs the current activity");
            if (m == "getAppType") return reported(m, c.appType);
            if (m == "getLanguage") return reported(m, c.language);
            ordered_json j = line(m);
            j["result"] = c.autoplay;
            core()->report(j);
            return c.autoplay;
        }
        noSuchMethod(m, a);
    }

private:
    // An absent setting reaches the application as a null Value and the drivers as JSON null.
    Value reported(const std::string& m, const std::optional<std::string>& result) {
        ordered_json j = line(m);
        j["result"] = text(result);
        core()->report(j);
        return result ? Value(*result) : Value();
    }
};

class ArClient : public DeviceObject {
public:
    using DeviceObject::DeviceObject;

protected:
    Value invoke(const std::string& m, const Args& a) override {
        if (m == "InitARSDK" && a.size() == 1) {
            JavaRef activity = asObject(a[0], "activity");
            // A wrong or null activity is answered with -1 rather than an exception, and the
            // failed attempt is reported like a successful one.
            std::int32_t result = activity && activity == core()->activity() ? 0 : -1;
            ordered_json j = line(m);
            j["result"] = result;
            core()->report(j);
            return result;
        }
        if (m == "DestroyARSDK" && a.empty()) {
            core()->report(line(m));
            return {};
        }
        noSuchMethod(m, a);
    }
};

class Activity : public DeviceObject {
public:
    using DeviceObject::DeviceObject;

protected:
    Value invoke(const std::string& m, const Args& a) override {
        if (m == "finish" && a.empty()) {
            // Reported first, so the line has been handed to the sink before the finish callback
            // starts to act.
            core()->report(line(m));
            core()->finish();
            return {};
        }
        noSuchMethod(m, a);
    }
};

class PlainObject : public DeviceObject {
public:
    using DeviceObject::DeviceObject;

protected:
    Value invoke(const std::string& m, const Args& a) override { noSuchMethod(m, a); }
};

// A class with an optional "Companion" whose getInstance() hands out one object.
class DeviceClass : public JavaClassImpl {
public:
    using Factory = std::function<JavaRef(const Args&)>;
    using Static = std::function<Value(const std::string&, const Args&)>;

    // Each part is optional: without a companion, factory or statics the matching lookup raises
    // the Java error for a missing field, constructor or method.
    DeviceClass(std::string path, JavaRef companion, Factory factory = nullptr, Static statics = nullptr)
        : path_(std::move(path)),
          companion_(std::move(companion)),
          factory_(std::move(factory)),
          statics_(std::move(statics)) {}

    Value staticField(const std::string& name) override {
        if (name == "Companion" && companion_) return companion_;
        throw JavaError("NoSuchFieldError: " + path_ + "." + name);
    }
    Value callStatic(const std::string& method, const Args& args) override {
        // The handler gets every static method name, so it must refuse the unknown ones itself.
        if (statics_) return statics_(method, args);
        throw JavaError("NoSuchMethodError: " + path_ + "." + method);
    }
    JavaRef construct(const Args& args) override {
        if (!factory_) throw JavaError("InstantiationException: " + path_);
        return factory_(args);
    }

private:
    std::string path_;
    JavaRef companion_;
    Factory factory_;
    Static statics_;
};

class Companion : public JavaObject {
public:
    // Each getInstance() returns the same object, so handles obtained at different times refer to
    // one instance.
    Companion(std::string cls, JavaRef instance) : JavaObject(std::move(cls)), instance_(std::move(instance)) {}

protected:
    Value invoke(const std::string& m, const Args& a) override {
        if (m == "getInstance" && a.empty()) return instance_;
        noSuchMethod(m, a);
    }

private:
    JavaRef instance_;
};

}  // namespace

SimJavaBackend::SimJavaBackend(std::shared_ptr<DeviceCore> deviceCore) : core_(std::move(deviceCore)) {
    // Done first, because activity() is read without a lock and must be set before the application
    // can reach any class.
    core_->setActivity(std::make_shared<Activity>("com.vyr.lumoraspace.MainActivity", core_));

    const std::string managerPath = "com.vyr.ar.ovrin.VyrXROperatorManager";
    auto manager = std::make_shared<OperatorManager>(managerPath, core_);
    // The table owns the class, the class its companion, and the companion the manager, so the
    // manager lives at least as long as this entry.
    classes_[managerPath] =
        std::make_shared<DeviceClass>(managerPath, std::make_shared<Companion>(managerPath + "$Companion", manager));

    const std::string toolPath = "com.vyr.lumoraspace.LumoraOvrinTool";
    auto tool = std::make_shared<LumoraTool>(toolPath, core_);
    classes_[toolPath] = std::make_shared<DeviceClass>(toolPath,
                                                       std::make_shared<Companion>(toolPath + "$Companion", tool));

    const std::string arPath = "com.vyr.ar.client.ARClient";
    // The lambdas below capture this copy instead of the backend. Unlike the device objects they
    // hold the core strongly, so it lives as long as they do.
    auto core = core_;
    classes_[arPath] = std::make_shared<DeviceClass>(arPath, nullptr, [core, arPath](const Args& args) -> JavaRef {
        if (!args.empty()) throw JavaError("NoSuchMethodError: " + arPath + ".<init> takes no arguments");
        return std::make_shared<ArClient>(arPath, core);
    });

    const std::string scannerPath = "android.media.MediaScannerConnection";
    classes_[scannerPath] = std::make_shared<DeviceClass>(
        scannerPath, nullptr,
        [core, scannerPath](const Args& args) -> JavaRef {
            // The count is tested first, so args[0] is read only when it exists. The second
            // argument, the client, is not examined.
            if (args.size() != 2 || !asObject(args[0], "context"))
                throw JavaError("NoSuchMethodError: " + scannerPath + ".<init>(Context, client)");
            return std::make_shared<PlainObject>(scannerPath, core);
        },
        [core, scannerPath](const std::string& method, const Args& args) -> Value {
            if (method != "scanFile" || args.size() != 4)
                throw JavaError("NoSuchMethodError: " + scannerPath + "." + method);
            if (!asObject(args[0], "context")) throw JavaError("NullPointerException: context is null");
            // Points into args, so it is valid only during this call. Any other type, null
            // included, is refused with a ClassCastException.
            auto* paths = std::get_if<StringArray>(&args[1]);
            if (!paths) throw JavaError("ClassCastException: paths is " + typeName(args[1]) + ", not String[]");
            // Nothing is scanned; the call only becomes a line such as
            // {"op":"scanFile","paths":["/a.jpg"]}. The last two arguments are accepted without
            // being looked at.
            ordered_json j = line("scanFile");
            j["paths"] = *paths;
            core->report(j);
            return {};
        });
}

// Paths are matched exactly, in the dotted form used as keys above; an unknown one gives null
// rather than an exception.
std::shared_ptr<JavaClassImpl> SimJavaBackend::findClass(const std::string& path) {
    auto it = classes_.find(path);
    return it == classes_.end() ? nullptr : it->second;
}

JavaRef SimJavaBackend::currentActivity() { return core_->activity(); }

}  // namespace vyrsim
