#pragma once
// One way of bringing up XR: initialise creates its subsystems, start and
// stop run them, deinitialise destroys them. Each step answers whether it
// worked; a loader that cannot serve this device says so and stays down.
#include <string>

namespace engine::xr {

class XRDisplaySubsystem;

class XRLoader {
public:
    virtual ~XRLoader() = default;
    virtual std::string name() const = 0;
    virtual bool initialize() = 0;
    virtual bool start() = 0;
    virtual bool stop() = 0;
    virtual bool deinitialize() = 0;
    // Null until initialised.
    virtual XRDisplaySubsystem* display() = 0;
};

}  // namespace engine::xr
