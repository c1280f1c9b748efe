/*
 * Holds the current view mode and applies what follows from it. On Android the mode follows the XR
 * service's head-track index; elsewhere a key shortcut switches it and the mouse turns the camera
 * in place of a head. Each switch goes through SetViewModeState, which also shows the mode's name
 * and fades it out. Separately, the fixed update watches the camera's roll, and while it is past
 * the limit it shows the correction view and pauses the locked video.
 */
#include "ar/VyrViewMode.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "app/CanvasRetarget.h"
#include "app/GameSceneManager.h"
#include "ar/FovController.h"
#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "feed/VyrSpacePlayer.h"
#include "feed/VyrSpacePlayerManager.h"
#include "feed/VyrSpacePlayerSlideCtrl.h"
#include "service/VyrXRManager.h"
#include "engine/core/ProcessState.h"

namespace {
// Tests in one executable must each start from a fresh process's state.
[[maybe_unused]] const bool kVyrViewModeResets = engine::ProcessState::onReset("VyrViewMode", [] {
    VyrViewMode::LockedShortVideoPlayback = {};
});
}  // namespace

namespace {

// Head angles in the order a head turns: yaw about Y, then pitch about X,
// then roll about the view axis. Pitch is positive looking down.
glm::quat FromHeadAngles(float pitchDeg, float yawDeg, float rollDeg) {
    // The rightmost factor acts first on a vector: roll, then pitch, then yaw.
    return glm::angleAxis(glm::radians(yawDeg), glm::vec3(0, 1, 0)) *
           glm::angleAxis(glm::radians(pitchDeg), glm::vec3(1, 0, 0)) *
           glm::angleAxis(glm::radians(rollDeg), glm::vec3(0, 0, 1));
}

// The inverse of FromHeadAngles. The forward vector gives pitch and yaw; undoing both leaves a
// right vector turned only by the roll. For a pitch of 30 degrees forward is (0, -0.5, 0.866), and
// asin(0.5) gives 30 again.
glm::vec3 ToHeadAngles(const glm::quat& q) {
    glm::vec3 fwd = q * glm::vec3(0, 0, 1);
    // Rounding can push the value just past 1, where asin would return NaN.
    float pitch = std::asin(std::clamp(-fwd.y, -1.0f, 1.0f));
    float yaw = std::atan2(fwd.x, fwd.z);
    glm::quat yawPitch = glm::angleAxis(yaw, glm::vec3(0, 1, 0)) * glm::angleAxis(pitch, glm::vec3(1, 0, 0));
    glm::vec3 right = glm::inverse(yawPitch) * (q * glm::vec3(1, 0, 0));
    float roll = std::atan2(right.y, right.x);
    return glm::degrees(glm::vec3(pitch, yaw, roll));
}

}  // namespace

// A function set in LockedShortVideoPlayback takes the call over completely. Otherwise nothing
// happens unless the manager, its locked feed and that feed's player all exist.
void VyrViewMode::SetLockedShortVideoPlaying(bool play) {
    if (LockedShortVideoPlayback) {
        LockedShortVideoPlayback(play);
        return;
    }
    // Only a manager that exists has a feed open: do not make one for this.
    if (!VyrSpacePlayerManager::hasInstance()) return;
    VyrSpacePlayerSlideCtrl* feed = VyrSpacePlayerManager::instance()->lockPlayer.get();
    VyrSpacePlayer* player = feed ? feed->LockVyrSpacePlayer.get() : nullptr;
    if (!player) return;
    if (play) player->PlayVideo();
    else player->PauseVideo();
}

void VyrViewMode::OnSingletonCreate() { engine().markPersistent(&object()); }

void VyrViewMode::OnSingletonDestroy() {
    // The callback captures this, so the subscription must end before the object does.
    sceneRefresh_.reset();
    if (showRoutine_) stopRoutine(showRoutine_);
}

void VyrViewMode::onStart() {
    sceneRefresh_ = engine::ScopedSubscription<const std::string&>(GameSceneManager::ActionSceneRefresh,
                                                                   [this](const std::string&) {
                                                                       RetargetOwnCanvases();
                                                                   });
    // Must come before the mode is set below, since the caption routine starts from this colour
    // and its alpha.
    if (Text_ViewMode) startColorTextViewMode = Text_ViewMode->color();
    if (!engine::Platform::isAndroid()) SetViewModeState(EnumViewMode::Fixed);
}

void VyrViewMode::RetargetOwnCanvases() {
    for (engine::ui::Canvas* canvas : object().getComponentsInChildren<engine::ui::Canvas>()) {
        canvas->setRenderMode(engine::ui::RenderMode::ScreenSpaceCamera);
        canvas->setPlaneDistance(5.0f);
    }
    RetargetCanvases(object());
}

void VyrViewMode::SetViewModeState(EnumViewMode mode) {
    m_ViewMode = mode;
    ShowViewMode(ToString(mode));
}

void VyrViewMode::ShowViewMode(const std::string& info) {
    // Two routines running at once would both write lerpColor and the text's alpha.
    if (showRoutine_) stopRoutine(showRoutine_);
    showRoutine_ = startRoutine(ShowViewModeRoutine(info));
}

// Takes the text by value, because the routine outlives the call that started it. The caption
// holds for one second, then loses 1.0 of alpha per second.
engine::Routine VyrViewMode::ShowViewModeRoutine(std::string info) {
    if (!Text_ViewMode) co_return;
    Text_ViewMode->setColor(startColorTextViewMode);
    lerpColor = startColorTextViewMode.a;
    Text_ViewMode->setText(info);
    co_await engine::WaitSeconds{1.0};
    while (lerpColor > 0.0f) {
        co_await engine::NextFrame{};
        // Checked after each wait, as the text may have gone in the meantime.
        if (!Text_ViewMode) co_return;
        lerpColor -= float(engine().time().deltaTime());
        Text_ViewMode->setAlpha(std::max(0.0f, lerpColor));
    }
}

// Brings an angle into -180 to 180: 350 becomes -10, -190 becomes 170, and 540 becomes 180. NaN
// and infinity give 0.
float VyrViewMode::ClampAngle(float angle) {
    if (!std::isfinite(angle)) return 0.0f;
    if (angle >= -180.0f && angle <= 180.0f) return angle;
    // In one step what repeated +-360 would give, so a huge angle cannot spin for ages.
    angle = std::fmod(angle, 360.0f);
    if (angle > 180.0f) angle -= 360.0f;
    if (angle < -180.0f) angle += 360.0f;
    return angle;
}

// The roll in whole degrees, cut toward zero: 15.9 gives 15 and -15.9 gives -15.
int VyrViewMode::CameraRoll(const glm::quat& worldRotation) {
    int roll = int(ToHeadAngles(worldRotation).z);
    if (roll > 180) roll -= 360;
    return roll;
}

void VyrViewMode::SetCameraFov(float fov) {
    if (!engine::Platform::isAndroid()) return;
    engine::render::Camera* cam = engine::render::Camera::main(engine());
    if (!cam) return;
    // Both eyes get the same matrix.
    glm::mat4 p = FovController::EyeProjection(fov, *cam);
    cam->setStereoProjectionMatrix(engine::render::Eye::Left, p);
    cam->setStereoProjectionMatrix(engine::render::Eye::Right, p);
}

void VyrViewMode::onUpdate() {
    if (!engine::Platform::isAndroid()) {
        const engine::Input& in = engine().input();
        if (in.key(engine::Key::LeftShift) && in.keyDown(engine::Key::V))
            SetViewModeState(m_ViewMode == EnumViewMode::VR ? EnumViewMode::Fixed : EnumViewMode::VR);
        SimulateHead();
        return;
    }
    int i = VyrSDK::VyrXRManager::Instance().UseXRClient().IsLockHeadTrack();
    // -1 carries no mode, so the current one is kept.
    if (i == -1) return;
    EnumViewMode wanted = i == 1 ? EnumViewMode::VR : EnumViewMode::Fixed;
    // Set only on a change; otherwise the caption would start again every frame.
    if (wanted != m_ViewMode) SetViewModeState(wanted);
}

void VyrViewMode::SimulateHead() {
    const engine::Input& in = engine().input();
    glm::vec2 mouse = in.mousePosition();
    // The first frame has no earlier position and counts as no movement. The position is stored in
    // every mode, so pressing the button later does not make the view jump.
    glm::vec2 move = hasLastMouse_ ? (mouse - lastMouse_) * kMouseAxisPerPixel : glm::vec2(0.0f);
    lastMouse_ = mouse;
    hasLastMouse_ = true;

    engine::render::Camera* cam = engine::render::Camera::main(engine());
    if (!cam) return;
    engine::Transform& t = cam->transform();
    if (m_ViewMode == EnumViewMode::VR) {
        if (!in.mouseButton(engine::MouseButton::Right)) return;
        // Limited rather than dropped, and alike both ways: a quick drag still turns the view.
        float pitchChange = std::clamp(-move.y * mousePitchSensitivity, -kMaxTurnPerFrame, kMaxTurnPerFrame);
        float yawChange = std::clamp(move.x * mouseYawSensitivity, -kMaxTurnPerFrame, kMaxTurnPerFrame);
        if (pitchChange != 0.0f || yawChange != 0.0f) {
            glm::vec3 head = ToHeadAngles(t.localRotation());
            // The pitch stops at pitchLimit either way, and the roll is set to 0 below, so the
            // mouse cannot tilt the view.
            float pitch = std::clamp(ClampAngle(head.x) + pitchChange, -pitchLimit, pitchLimit);
            t.setLocalRotation(FromHeadAngles(pitch, head.y + yawChange, 0.0f));
        }
    } else if (m_ViewMode == EnumViewMode::Fixed) {
        t.setRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
}

void VyrViewMode::onFixedUpdate() {
    engine::render::Camera* cam = engine::render::Camera::main(engine());
    if (!cam || !View_Correction) return;
    int roll = CameraRoll(cam->transform().rotation());
    if (std::abs(roll) > kTiltLimit) {
        // The check on the view's state makes the pause happen once, on crossing the limit, and
        // not on every step.
        if (!View_Correction->activeSelf()) {
            View_Correction->setActive(true);
            SetLockedShortVideoPlaying(false);
        }
        // Set in world space on each step, so the line stays level while the camera tilts.
        if (Image_DummyLine) Image_DummyLine->transform().setRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    } else if (View_Correction->activeSelf()) {
        // Reached at the limit or below it, and only if the view was showing, so playback resumes
        // once.
        View_Correction->setActive(false);
        SetLockedShortVideoPlaying(true);
    }
}
