#pragma once
// The controller-event dispatcher that the configuration attaches to its own
// object: each frame it takes at most one key event queued by the system
// service and hands it to the screens. Off the device the keyboard stands in
// for the service. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "service/VyrEventData.h"

class IVyrMenuEventCustom;
class IVyrMenuEventDefault;
namespace VyrSDK {
class VyrControllerModule;
}

class VyrTouch : public engine::Component {
public:
    // The controller module of VyrXRManager, set when a VyrTouch is created.
    static inline std::shared_ptr<VyrSDK::VyrControllerModule> ControllerModule;
    // The stack of back buttons: a screen on top appends its own and removes
    // it when it closes.
    static inline std::vector<engine::Ref<engine::ui::Button>> GlobalBack;
    // Takes the last entry of this button off the stack (a screen pops only its own).
    static void RemoveGlobalBack(engine::ui::Button* button);

    std::vector<engine::Ref<engine::Component>> ListIVyrMenuEventDefault;
    engine::Ref<engine::Component> vyrSpacePlayerManager;

    // To the application log, with the dispatcher's prefix.
    static void DebugLog(const std::string& info);

    // Every active, enabled component of the loaded scenes implementing T, in
    // the engine's order.
    template <typename T>
    static std::vector<T*> FindAllTypes() {
        engine::Engine* e = engine::Engine::current();
        return e ? e->findObjectsOfType<T>() : std::vector<T*>{};
    }

    // The key event the desktop keyboard produces this frame, if any.
    static std::optional<VyrSDK::VyrKeyEventData> SimulatedKeyEvent(const engine::Input& input);

protected:
    void onCreate() override;
    void onUpdate() override;

private:
    void Dispatch(const VyrSDK::VyrKeyEventData& event);
    void NotifyDefault(bool back);
};
