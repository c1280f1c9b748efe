#pragma once
// The simulated device's Java side: the service's operator manager (through
// its Companion), the Android-side tool, the AR client, the media scanner and
// the current activity. Every call the application makes is reported as one
// line; secrets (the token) are not written.
#include <memory>

#include "engine/platform/JavaBridge.h"
#include "sim/device/DeviceCore.h"

namespace vyrsim {

class SimJavaBackend : public engine::java::JavaBackend {
public:
    explicit SimJavaBackend(std::shared_ptr<DeviceCore> core);

    std::string name() const override { return "simulated device"; }
    std::shared_ptr<engine::java::JavaClassImpl> findClass(const std::string& path) override;
    engine::java::JavaRef currentActivity() override;

private:
    std::shared_ptr<DeviceCore> core_;
    std::map<std::string, std::shared_ptr<engine::java::JavaClassImpl>> classes_;  // fixed after construction
};

}  // namespace vyrsim
