/*
 * Wires one core both ways: its report lines go through the sink to the channel, and lines from
 * drivers come back through the channel into the core. The Java bridge and the reported platform
 * are switched only once the channel is serving, and the destructor puts both back.
 */
#include "sim/device/SimulatedDevice.h"

#include "engine/platform/JavaBridge.h"
#include "engine/platform/Platform.h"
#include "sim/device/ControlChannel.h"
#include "sim/device/DeviceCore.h"
#include "sim/device/SimJavaBackend.h"

namespace vyrsim {

std::unique_ptr<SimulatedDevice> SimulatedDevice::Start(const std::string& socketPath, DeviceConfig config,
                                                        std::string& error) {
    std::unique_ptr<SimulatedDevice> device(new SimulatedDevice());
    device->core_ = std::make_shared<DeviceCore>(std::move(config));
    device->channel_ = std::make_unique<ControlChannel>();
    ControlChannel* channel = device->channel_.get();
    device->core_->setSink([channel](const std::string& line) { channel->broadcast(line); });
    DeviceCore* core = device->core_.get();
    if (!channel->start(
            socketPath, [core](const std::string& line) { return core->handleDriverLine(line); }, error))
        return nullptr;
    engine::java::JavaBridge::setBackend(std::make_shared<SimJavaBackend>(device->core_));
    engine::Platform::setRuntime(engine::RuntimePlatform::Android);
    device->started_ = true;
    return device;
}

SimulatedDevice::~SimulatedDevice() {
    // A Start that failed also ends here; it switched nothing, so nothing is put back.
    if (!started_) return;
    engine::java::JavaBridge::setBackend(nullptr);
    engine::Platform::setRuntime(engine::RuntimePlatform::LinuxDesktop);
    // The sink holds a raw channel pointer, and the core is shared with the Java backend, so the
    // link is cut before the channel goes.
    core_->setSink(nullptr);
    channel_->stop();  // no driver call reaches the core after this
}

void SimulatedDevice::setOnFinish(std::function<void()> onFinish) { core_->setOnFinish(std::move(onFinish)); }

}  // namespace vyrsim
