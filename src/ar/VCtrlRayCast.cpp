#include "ar/VCtrlRayCast.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "app/Debug.h"
#include "ar/VRControllerInputModule.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "feed/VyrSpacePlayerSlideCtrl.h"
#include "engine/core/ProcessState.h"

namespace {
// Tests in one executable must each start from a fresh process's state.
[[maybe_unused]] const bool kVCtrlRayCastResets = engine::ProcessState::onReset("VCtrlRayCast",
                                                                                [] { VCtrlRayCast::VRayPointer = {}; });

// The feed hides the ray cursors while the controller menu drives it.
[[maybe_unused]] const bool kFeedRays = (
    VyrSpacePlayerSlideCtrl::ControllerRaysShow() =
        [](engine::Engine& e, bool show) {
            for (VCtrlRayCast* ray : e.findObjectsOfType<VCtrlRayCast>(true)) ray->SetVControllerShow(show);
        },
    true);
}  // namespace

using VyrAR::ZorAction;

void VCtrlRayCast::onCreate() {
    if (!lineRenderer) lineRenderer = object().getComponent<engine::render::LineRenderer>();
    ownPointer_ = object().find("VRayPointer");
    ClaimPointer();
}

// Only while no live cursor holds it: a later scene's duplicate, destroyed
// at its creation, must not take it from the one that survives loads.
void VCtrlRayCast::ClaimPointer() {
    if (!VRayPointer && ownPointer_) VRayPointer = ownPointer_;
}

void VCtrlRayCast::onUpdate() {
    engine::render::LineRenderer* line = lineRenderer.get();
    ClaimPointer();  // the holder is gone: the cursor still running takes over
    engine::SceneObject* pointer = ownPointer_.get();
    if (!isShow) {
        if (line) line->setEnabled(false);
        if (pointer) pointer->setActive(false);
        return;
    }
    const int index = VRControllerInputModule::HeadTrackIndex;
    const float now = float(engine().time().time());
    if (index == 0) {
        const ZorAction action = VRControllerInputModule::vyrAction;
        if (action == ZorAction::Down) {
            timeTouchUp = now;
            if (line) line->setEnabled(true);
        } else if (action == ZorAction::Up) {
            if (now - timeTouchUp > 3.0f) {
                if (line) line->setEnabled(false);
                lineEndScreenPos = {960.0f, 540.0f};
            }
        } else if (action == ZorAction::Move || action == ZorAction::Pointer_Move) {
            moving_ = true;
            timeTouchUp = now;
            if (line) line->setEnabled(true);
            const glm::vec2 d = VRControllerInputModule::deltaPosition;
            glm::vec2 v{0.0f};
            if (deltaOffsetMin < std::fabs(d.x) && std::fabs(d.x) < deltaOffsetMax) v.x = d.x;
            if (deltaOffsetMin < std::fabs(d.y) && std::fabs(d.y) < deltaOffsetMax) v.y = -d.y;
            lineEndScreenPos += v * 100.0f * float(engine().time().deltaTime());
            lineEndScreenPos.x = std::clamp(lineEndScreenPos.x, 0.0f, 1920.0f);
            lineEndScreenPos.y = std::clamp(lineEndScreenPos.y, 0.0f, 1080.0f);
        }
        if (engine::render::Camera* camera = engine::render::Camera::main(engine()); camera && pointer) {
            glm::vec3 end = camera->screenToWorldPoint({lineEndScreenPos.x, lineEndScreenPos.y, 28.0f});
            pointer->transform().setPosition(end);
            // Facing on along the eye's line through the cursor, so the pointer
            // hits what the end point covers, however far the panel.
            glm::vec3 along = end - camera->transform().position();
            if (glm::length(along) > 1e-5f)
                pointer->transform().setRotation(glm::quatLookAtLH(glm::normalize(along), camera->transform().up()));
            if (line) line->setPosition(1, end);
        }
        if (moving_ && action != ZorAction::Move && action != ZorAction::Pointer_Move) {
            moving_ = false;
            Tools::Debug::Log("VCtrlRayCast==>cursor (" + std::to_string(int(lineEndScreenPos.x)) + ", " +
                              std::to_string(int(lineEndScreenPos.y)) + ")");
        }
    } else if (index == 1) {
        if (line) line->setEnabled(false);
    }
    if (pointer) pointer->setActive(line && line->enabled());
}
