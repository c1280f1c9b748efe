#pragma once
// The simulated device's state: what its service, tool and AR client answer,
// the callback proxies the application registered, and where its report
// lines go. Driver requests (one JSON object per line) are handled here.
//
// Threading: the application calls in from its threads, drivers from the
// channel thread. State is guarded by mutex_; proxies are called with the
// lock released, since they run application code.
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/platform/JavaValue.h"
#include "sim/device/DeviceConfig.h"

namespace vyrsim {

class DeviceCore {
public:
    explicit DeviceCore(DeviceConfig config) : config_(std::move(config)) {}

    // Lines to the drivers; set before the application runs.
    void setSink(std::function<void(const std::string&)> sink);
    void setOnFinish(std::function<void()> onFinish);

    // One line per call the application makes.
    void report(const nlohmann::ordered_json& line);

    // A driver's line; returns the reply line ("ack" or "error"). Bad input
    // changes nothing.
    std::string handleDriverLine(const std::string& line);

    // What the service's objects read and write.
    DeviceConfig config() const;
    bool appReady() const;
    bool headLocked() const;
    void setHeadLocked(bool locked);
    std::string controllerTag() const;
    void setControllerTag(std::string tag);
    void registerOperator(const std::string& role, engine::java::JavaRef proxy);
    engine::java::JavaRef activity() const { return activity_; }
    void setActivity(engine::java::JavaRef a) { activity_ = std::move(a); }
    void finish();

private:
    engine::java::JavaRef operatorFor(const std::string& role) const;
    // Calls a registered proxy; false when none is registered.
    bool deliver(const std::string& role, const std::string& method, const engine::java::Args& args);

    mutable std::mutex mutex_;
    DeviceConfig config_;                                     // guarded
    bool appReady_ = false;                                   // guarded
    int headLock_ = -1;                                       // guarded: -1 power-on (unlocked), 0, 1
    std::string controllerTag_ = "default";                   // guarded
    std::map<std::string, engine::java::JavaRef> operators_;  // guarded
    std::function<void(const std::string&)> sink_;            // guarded
    std::function<void()> onFinish_;                          // guarded
    engine::java::JavaRef activity_;                          // set once before use
};

}  // namespace vyrsim
