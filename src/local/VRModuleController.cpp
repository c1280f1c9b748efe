#include "local/VRModuleController.h"

#include "engine/core/Engine.h"

void VRModuleController::onStart() {
    if (engine::ui::Button* b = Button_VRDisplayTouch.get()) {
        engine::Ref<VyrPlayerUIManager> ui = vyrPlayerUIManager;
        b->onClick().subscribe([ui] {
            if (VyrPlayerUIManager* m = ui.get()) m->ClickScreen();
        });
    }
}

void VRModuleController::onUpdate() {
    VyrPlayerUIManager* ui = vyrPlayerUIManager.get();
    if (!ui) return;
    const bool sphere = ui->RenderModeIndex == VyrPlayerUIManager::kSphereRenderMode;
    engine::ui::Canvas* canvas = Canvas_VR.get();
    if (!sphere) {
        if (engine::SceneObject* s = VRSphere.get()) s->setActive(false);
        if (canvas) canvas->object().setActive(false);
        return;
    }
    if (engine::render::Camera* vr = CameraVR.get())
        if (engine::render::Camera* main = engine::render::Camera::main(engine()))
            vr->transform().setEulerAngles(main->transform().eulerAngles());
    if (engine::SceneObject* s = VRSphere.get()) s->setActive(true);
    if (!canvas) return;
    canvas->object().setActive(true);
    if (ui->IsShowPlayerControls) {
        canvas->setPlaneDistance(kPlaneDistanceBehind);
        canvas->setSortingOrder(kSortingBehind);
    } else if (!(vyrPlaylistUI && vyrPlaylistUI->isPointerEnter)) {
        canvas->setPlaneDistance(kPlaneDistanceFront);
        canvas->setSortingOrder(kSortingFront);
    }
}
