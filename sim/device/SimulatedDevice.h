#pragma once
// The simulated glasses, in-process: while one runs, the platform reports
// Android and the Java bridge answers from the device, and drivers reach it
// through its control channel. Callbacks to the application arrive on the
// channel's thread.
#include <functional>
#include <memory>
#include <string>

#include "sim/device/DeviceConfig.h"

namespace vyrsim {

class ControlChannel;
class DeviceCore;

class SimulatedDevice {
public:
    // nullptr with a message when the socket cannot be served.
    static std::unique_ptr<SimulatedDevice> Start(const std::string& socketPath, DeviceConfig config,
                                                  std::string& error);
    ~SimulatedDevice();  // back to "off the device"

    // Called when the application finishes its activity.
    void setOnFinish(std::function<void()> onFinish);
    DeviceCore& core() { return *core_; }

private:
    SimulatedDevice() = default;
    std::shared_ptr<DeviceCore> core_;
    std::unique_ptr<ControlChannel> channel_;
    bool started_ = false;
};

}  // namespace vyrsim
