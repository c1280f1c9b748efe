#pragma once
// Scenes with a main camera, a UI event system, a scene manager and the view
// objects; every process-wide state the view mode and XR start-up touch is
// put back before and after each test.
#include <string>

#include "support/AppFixture.h"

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

}  // namespace vyrtest
