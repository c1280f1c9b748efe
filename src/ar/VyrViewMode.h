#pragma once
// The view mode for the whole run: follows the system service's head-track
// lock on the glasses (the desktop toggles with Left Shift + V and turns the
// VR camera with the right mouse button), shows the mode's caption for a
// second and fades it, and warns while the head is tilted, pausing the
// current short video until it is level again. Survives scene loads; its
// canvases follow each new scene's main camera.
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "app/BaseMonoSingleton.h"
#include "ar/EnumViewMode.h"
#include "engine/core/Event.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

class VyrViewMode : public app::BaseMonoSingleton<VyrViewMode> {
public:
    // Undecided (0) until the desktop start or the service's first answer.
    EnumViewMode m_ViewMode{};
    engine::Ref<engine::ui::Text> Text_ViewMode;
    glm::vec4 startColorTextViewMode{1.0f};
    engine::Ref<engine::SceneObject> View_Correction;
    engine::Ref<engine::ui::Image> Image_DummyLine;
    float mousePitchSensitivity = 5.0f;
    float mouseYawSensitivity = 5.0f;
    float pitchLimit = 75.0f;
    float lerpColor = 0.0f;

    // Mouse movement in axis units per window pixel.
    static constexpr float kMouseAxisPerPixel = 0.1f;
    static constexpr float kTiltLimit = 15.0f;
    // The most the simulated head turns per frame on each axis (degrees): a
    // faster drag turns at this rate instead of being dropped.
    static constexpr float kMaxTurnPerFrame = 10.0f;

    // Pauses (false) or plays again (true) the centre video of the player
    // manager's current feed, if there is one. A set hook takes its place
    // (tests that have no feed).
    static inline std::function<void(bool play)> LockedShortVideoPlayback;
    static void SetLockedShortVideoPlaying(bool play);

    void SetViewModeState(EnumViewMode mode);
    void ShowViewMode(const std::string& info);
    // Into -180..180 degrees.
    static float ClampAngle(float angle);
    // Android only: both eye projections at this vertical field of view.
    void SetCameraFov(float fov);

    // The main camera's world roll in whole degrees, -180..180.
    static int CameraRoll(const glm::quat& worldRotation);

protected:
    void OnSingletonCreate() override;
    void OnSingletonDestroy() override;
    void onStart() override;
    void onUpdate() override;
    void onFixedUpdate() override;

private:
    engine::Routine ShowViewModeRoutine(std::string info);
    void SimulateHead();
    void RetargetOwnCanvases();

    engine::RoutineHandle showRoutine_;
    engine::ScopedSubscription<const std::string&> sceneRefresh_;
    glm::vec2 lastMouse_{0.0f};
    bool hasLastMouse_ = false;
};
