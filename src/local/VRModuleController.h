#pragma once
// The sphere render modes (360 sphere, 180 dome): while one is selected, the
// sphere (or dome) and its canvas are shown and the sphere's camera turns
// with the main camera, plus the wearer's own turn of the view (a drag, the
// arrow keys; reset with R). The canvas goes behind the control bar while the
// bar is shown and in front of it otherwise, unless the pointer rests on the
// playlist. Under the stereo display a second camera draws the right eye's
// half into its own picture; the canvas shows each eye its own.
#include "engine/core/Component.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "local/EyeMeshRenderer.h"
#include "local/VyrPlayerUIManager.h"
#include "local/VyrPlaylistUI.h"

class VRModuleController : public engine::Component {
public:
    static constexpr float kPlaneDistanceBehind = 150, kPlaneDistanceFront = 90;
    static constexpr int kSortingBehind = -1, kSortingFront = 1;
    static constexpr float kDragDegreesPerUnit = 0.1f;  // canvas units of drag per degree of turn
    static constexpr float kKeyDegreesPerSecond = 60;
    static constexpr float kPitchLimit = 85;

    engine::Ref<VyrPlayerUIManager> vyrPlayerUIManager;
    engine::Ref<VyrPlaylistUI> vyrPlaylistUI;
    engine::Ref<engine::SceneObject> VRSphere;
    engine::Ref<engine::render::Camera> CameraVR;
    engine::Ref<engine::ui::Canvas> Canvas_VR;
    engine::Ref<engine::ui::Button> Button_VRDisplayTouch;
    // Optional: the right eye's camera, the sphere's renderer, its two meshes.
    engine::Ref<engine::render::Camera> CameraVR_Right;
    engine::Ref<EyeMeshRenderer> SphereRenderer;
    engine::render::MeshPtr sphereMesh, domeMesh;

    static bool IsImmersive(int renderMode) {
        return renderMode == VyrPlayerUIManager::kSphereRenderMode || renderMode == VyrPlayerUIManager::kDomeRenderMode;
    }
    // The wearer's turn on top of the head's, in degrees (yaw right, pitch up).
    void TurnView(float yawDegrees, float pitchDegrees);
    void ResetView();
    // A drag on the picture by (dx, dy) canvas units turns it as if held.
    void DragView(glm::vec2 delta);
    float lookYaw() const { return lookYaw_; }
    float lookPitch() const { return lookPitch_; }

protected:
    void onStart() override;
    void onUpdate() override;

private:
    float lookYaw_ = 0, lookPitch_ = 0;
};
