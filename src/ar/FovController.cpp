/*
 * Turns a level into a projection shared by both eyes of the main camera. The buttons move the
 * process-wide level by one through SetFovLevel, then refresh the label. SetFovLevel saves the
 * camera's own pair before its first write, which is what level 0 later restores.
 */
#include "ar/FovController.h"

#include <algorithm>
#include <sstream>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/JavaBridge.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "engine/core/ProcessState.h"

namespace {
// Tests in one executable must each start from a fresh process's state.
[[maybe_unused]] const bool kFovControllerResets = engine::ProcessState::onReset("FovController",
                                                                                 [] { FovController::ResetShared(); });
}  // namespace

namespace {
std::string Number(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}
}  // namespace

void FovController::ResetShared() {
    // The camera itself is not touched. Clearing hasSaveOrigin makes the next SetFovLevel save
    // whatever projections the main camera holds then.
    curLevel = 0;
    hasSaveOrigin = false;
    leftOriginMat = rightOriginMat = glm::mat4(1.0f);
}

glm::mat4 FovController::EyeProjection(float fovDeg, const engine::render::Camera& camera) {
    return glm::perspective(glm::radians(fovDeg), kEyeAspect, camera.nearClip(), camera.farClip());
}

void FovController::onCreate() {
    if (engine::SceneObject* text = object().find("Text")) FovText = text->getComponent<engine::ui::Text>();
}

void FovController::SetFovLevel(int lev) {
    using engine::render::Eye;
    engine::render::Camera* cam = engine::render::Camera::main(engine());
    // Returns before curLevel is written, so a click without a camera does not count as a step.
    if (!cam) {
        engine::Log::error("FovController==>no main camera: field of view unchanged");
        return;
    }
    // Has to come before the writes below; saved later, the pair would already hold a changed
    // projection.
    if (!hasSaveOrigin) {
        leftOriginMat = cam->stereoProjectionMatrix(Eye::Left);
        rightOriginMat = cam->stereoProjectionMatrix(Eye::Right);
        hasSaveOrigin = true;
    }
    if (lev != 0) {
        // With the defaults, level 3 gives 20 + 3 * 2 = 26 degrees, and level -6 gives 8, which
        // the clamp below raises to 10.
        targetFovDeg = baseFov + float(lev * step);
        engine::Log::info("Real Fov: " + Number(targetFovDeg) + ", level: " + std::to_string(lev) +
                          ", cur: " + std::to_string(curLevel));
        targetFovDeg = std::clamp(targetFovDeg, kMinFov, kMaxFov);
        glm::mat4 p = EyeProjection(targetFovDeg, *cam);
        cam->setStereoProjectionMatrix(Eye::Left, p);
        cam->setStereoProjectionMatrix(Eye::Right, p);
    } else {
        engine::Log::info("Real Fov Resetted");
        cam->setStereoProjectionMatrix(Eye::Left, leftOriginMat);
        cam->setStereoProjectionMatrix(Eye::Right, rightOriginMat);
    }
    curLevel = lev;
}

void FovController::ShowFov() {
    if (FovText) FovText->setText("FOV:" + Number(targetFovDeg));
}

void FovController::OnClickAddButton() {
    SetFovLevel(curLevel + 1);
    ShowFov();
}

void FovController::OnClickJianButton() {
    SetFovLevel(curLevel - 1);
    ShowFov();
}

void FovController::OnChangeScene() { engine().scenes().loadScene("HomeScene"); }

void FovController::OnClickExitButton() {
    // A std::exception from the bridge is logged here, so it does not escape the click handler.
    try {
        engine::java::JavaBridge::currentActivity()->callVoid("finish");
    } catch (const std::exception& e) {
        engine::Log::error(std::string("FovController==>cannot finish the activity: ") + e.what());
    }
}
