#pragma once
// Scenes with a main camera, a UI event system, a scene manager and the view
// objects; every process-wide state the view mode and XR start-up touch is
// put back before and after each test.
#include <memory>
#include <string>

#include "support/AppFixture.h"

namespace vyrsim {
class SimulatedDevice;
}

namespace engine::render {
class Camera;
}
class VyrViewMode;

namespace vyrtest {

class ViewTest : public AppTest {
public:
    static void ResetShared();

protected:
    ViewTest();
    ~ViewTest() override;

    // "ViewA" and "ViewB": the same scene twice, to test what survives a load.
    void loadViewScene(const std::string& name = "ViewA");
    engine::render::Camera* mainCamera();
    VyrViewMode* viewMode();
};

// The glasses, in-process: the platform reads Android and the service and
// the AR client answer from the simulated device.
class DeviceViewTest : public ViewTest {
protected:
    DeviceViewTest();
    ~DeviceViewTest() override;
    // A driver's request line; fails the test unless the device acks it.
    void drive(const std::string& request);
    void headLock(int value);

    std::string dir_;
    std::unique_ptr<vyrsim::SimulatedDevice> device_;
};

}  // namespace vyrtest
