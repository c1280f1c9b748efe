#include "ar/TolvanVyrSDKCtrl.h"

#include "app/GameSceneManager.h"
#include "ar/VRControllerInputModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/MouseKeyboardInputModule.h"
#include "engine/core/ProcessState.h"

namespace {
// Tests in one executable must each start from a fresh process's state.
[[maybe_unused]] const bool kTolvanVyrSDKCtrlResets = engine::ProcessState::onReset("TolvanVyrSDKCtrl", [] {
    TolvanVyrSDKCtrl::IsInit = false;
});
}  // namespace

void TolvanVyrSDKCtrl::onCreate() {
    InteractionManager = object().find("InteractionManager");
    if (InteractionManager) InteractionManager->setActive(false);
    if (IsInit) {
        engine().destroyImmediate(&object());
        return;
    }
    IsInit = true;
    accepted_ = true;
    engine().markPersistent(&object());
    SceneSetup();
    sceneRefresh_ = engine::ScopedSubscription<const std::string&>(GameSceneManager::ActionSceneRefresh,
                                                                   [this](const std::string&) { SceneSetup(); });
}

void TolvanVyrSDKCtrl::onDestroy() {
    sceneRefresh_.reset();
    // Only the accepted instance owns the flag; the run's end frees it for the next.
    if (accepted_) IsInit = false;
}

void TolvanVyrSDKCtrl::SceneSetup() {
    if (engine::Platform::isAndroid()) {
        if (InteractionManager) InteractionManager->setActive(true);
        if (engine::ui::EventSystem* events = engine::ui::EventSystem::current(engine())) {
            engine::SceneObject& o = events->object();
            for (auto* module : o.getComponents<engine::ui::MouseKeyboardInputModule>()) module->setEnabled(false);
            // A persistent event system comes through here after every load: one module is enough.
            if (!o.getComponent<VRControllerInputModule>()) o.addComponent<VRControllerInputModule>();
        } else {
            engine::Log::warning("TolvanVyrSDKCtrl==>the scene has no UI event system");
        }
    }
    engine::render::Camera* cam = engine::render::Camera::main(engine());
    if (!cam) {
        engine::Log::warning("TolvanVyrSDKCtrl==>the scene has no main camera: no gaze point");
        return;
    }
    // A camera that outlives the scene keeps one gaze point, not one per load.
    if (engine::SceneObject* old = cam->object().find("gazepoint")) engine().destroyImmediate(old);
    engine::SceneObject* copy = engine().resources().instantiate(gazepoint, &cam->object());
    if (!copy) return;
    copy->setName("gazepoint");
    copy->transform().setLocalPosition({0.0f, 0.0f, 28.0f});
    copy->transform().setLocalScale(glm::vec3(0.8f));
}
