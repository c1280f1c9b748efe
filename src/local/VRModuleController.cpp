/*
 * Runs the immersive view: input changes a yaw and pitch offset, and each update adds that offset
 * to the main camera's angles and writes the sum to the sphere's cameras. The update also copies
 * the format and mesh choice from the player UI to the sphere's renderer and places the canvas in
 * front of or behind the controls. Outside the immersive modes it hides the sphere, canvas and
 * right camera and returns before reading any keys. The offset survives that, so the view comes
 * back turned as it was.
 */
#include "local/VRModuleController.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/render/XRManager.h"
#include "tools/UIBehaviourExtension.h"

void VRModuleController::onStart() {
    engine::Ref<VRModuleController> self(this);
    auto drag = [self](engine::ui::BaseEventData& e) {
        auto* pointer = dynamic_cast<engine::ui::PointerEventData*>(&e);
        VRModuleController* vr = self.get();
        if (!pointer || !vr || pointer->button != engine::MouseButton::Left) return;
        VyrPlayerUIManager* ui = vr->vyrPlayerUIManager.get();
        // The screen's touch area also exists in the flat modes, where a drag must not turn the
        // view.
        if (ui && IsImmersive(ui->RenderModeIndex)) vr->DragView(pointer->delta);
    };
    if (engine::ui::Button* b = Button_VRDisplayTouch.get()) {
        engine::Ref<VyrPlayerUIManager> ui = vyrPlayerUIManager;
        b->onClick().subscribe([ui] {
            if (VyrPlayerUIManager* m = ui.get()) m->ClickScreen();
        });
        UIBehaviourExtension::OnEventTriggerEvent(*b, engine::ui::EventTriggerType::Drag, drag);
    }
    // With the bar shown the drag lands on the screen's own touch area.
    if (VyrPlayerUIManager* ui = vyrPlayerUIManager.get())
        if (engine::ui::Button* touch = ui->Button_TouchScreen.get())
            UIBehaviourExtension::OnEventTriggerEvent(*touch, engine::ui::EventTriggerType::Drag, drag);
}

void VRModuleController::TurnView(float yawDegrees, float pitchDegrees) {
    // Yaw is kept within -180 to 180: 170 plus 20 gives 190, which wraps to -170.
    lookYaw_ += yawDegrees;
    while (lookYaw_ > 180) lookYaw_ -= 360;
    while (lookYaw_ < -180) lookYaw_ += 360;
    // Pitch does not wrap; it stops short of straight up or down, where the view would tip over
    // backwards.
    lookPitch_ = std::clamp(lookPitch_ + pitchDegrees, -kPitchLimit, kPitchLimit);
}

void VRModuleController::ResetView() { lookYaw_ = lookPitch_ = 0; }

// Dragging right pulls the picture right: the view turns left.
void VRModuleController::DragView(glm::vec2 delta) {
    // At 0.1 degree per unit, a drag of 50 units to the right changes yaw by -5 degrees.
    TurnView(-delta.x * kDragDegreesPerUnit, -delta.y * kDragDegreesPerUnit);
}

void VRModuleController::onUpdate() {
    VyrPlayerUIManager* ui = vyrPlayerUIManager.get();
    if (!ui) return;
    const bool immersive = IsImmersive(ui->RenderModeIndex);
    engine::ui::Canvas* canvas = Canvas_VR.get();
    engine::render::Camera* right = CameraVR_Right.get();
    if (!immersive) {
        if (engine::SceneObject* s = VRSphere.get()) s->setActive(false);
        if (canvas) canvas->object().setActive(false);
        if (right) right->object().setActive(false);
        return;
    }
    const engine::Input& input = engine().input();
    // Unscaled time keeps the turning speed independent of the time scale: a frame of 0.02 seconds
    // turns the view by 1.2 degrees. Opposite keys held together cancel out.
    const float step = kKeyDegreesPerSecond * float(engine().time().unscaledDeltaTime());
    if (input.key(engine::Key::Left)) TurnView(-step, 0);
    if (input.key(engine::Key::Right)) TurnView(step, 0);
    if (input.key(engine::Key::Up)) TurnView(0, step);
    if (input.key(engine::Key::Down)) TurnView(0, -step);
    if (input.keyDown(engine::Key::R)) ResetView();

    if (EyeMeshRenderer* mesh = SphereRenderer.get()) {
        const bool dome = ui->RenderModeIndex == VyrPlayerUIManager::kDomeRenderMode;
        const engine::render::MeshPtr& wanted = dome ? domeMesh : sphereMesh;
        // The mesh is replaced only when the mode calls for another one; if the wanted mesh was
        // not supplied, the current one stays.
        if (wanted && mesh->mesh() != wanted) mesh->setMesh(wanted);
        mesh->layout = ui->m_Format.layout;
        mesh->swapEyes = ui->m_Format.swapEyes;
        mesh->rightEyeCamera = CameraVR_Right;
    }
    // Pitch is about the camera's own x axis (positive looks down), hence the sign.
    glm::vec3 euler{0.0f};
    // Angles are rebuilt from the main camera every frame rather than added to the sphere camera's
    // own, so the offset is applied once and does not pile up. Without a main camera the offset
    // alone sets the direction.
    if (engine::render::Camera* main = engine::render::Camera::main(engine())) euler = main->transform().eulerAngles();
    euler += glm::vec3{-lookPitch_, lookYaw_, 0.0f};
    if (engine::render::Camera* vr = CameraVR.get()) vr->transform().setEulerAngles(euler);
    if (right) {
        // The second camera runs only while the stereo display is active, and gets the same angles
        // as the first so both eyes look the same way.
        right->object().setActive(engine::xr::XRManager::isDisplayActive());
        right->transform().setEulerAngles(euler);
    }
    if (engine::SceneObject* s = VRSphere.get()) s->setActive(true);
    if (!canvas) return;
    canvas->object().setActive(true);
    // A larger plane distance lies farther away, so 150 puts the canvas behind the bar and 90 in
    // front. When the bar is hidden but the pointer is on the playlist, neither branch runs and
    // the canvas keeps its last place, which stops it from jumping over the list in use.
    if (ui->IsShowPlayerControls) {
        canvas->setPlaneDistance(kPlaneDistanceBehind);
        canvas->setSortingOrder(kSortingBehind);
    } else if (!(vyrPlaylistUI && vyrPlaylistUI->isPointerEnter)) {
        canvas->setPlaneDistance(kPlaneDistanceFront);
        canvas->setSortingOrder(kSortingFront);
    }
}
