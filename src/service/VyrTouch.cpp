/*
 * Moves key events from the controller module's queue to the screens, on the main thread and at
 * most one per frame. Off Android a key press is first put into that same queue, so simulated and
 * real events share one path from there on. Custom events go to a single receiver with their name
 * and JSON text. Home and back go to the default receivers, and back then also presses the button
 * on top of the static GlobalBack stack.
 */
#include "service/VyrTouch.h"

#include <ctime>

#include <nlohmann/json.hpp>

#include "app/Debug.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "service/IVyrMenuEventCustom.h"
#include "service/IVyrMenuEventDefault.h"
#include "service/VyrXRManager.h"
#include "app/VyrSpaceConfig.h"
#include "engine/core/ProcessState.h"
#include "engine/core/SceneObject.h"

namespace {
// The configuration adds this component when it initialises.
[[maybe_unused]] const bool kComponent = (
    VyrSpaceConfig::TouchComponent() =
        [](engine::SceneObject& o) { return engine::Ref<VyrTouch>(o.addComponent<VyrTouch>()); },
    true);
}  // namespace

namespace {
// Tests in one executable must each start from a fresh process's state.
[[maybe_unused]] const bool kVyrTouchResets = engine::ProcessState::onReset("VyrTouch", [] {
    // Both are static and outlive any one component, so destroying the scene's objects would not
    // reset them.
    VyrTouch::ControllerModule = nullptr;
    VyrTouch::GlobalBack.clear();
});
}  // namespace

using VyrSDK::VyrKeyEventData;
using VyrSDK::VyrXRKeyEvent;

namespace {

std::string localDateTime() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    // Fills the caller's own tm, where plain localtime would hand out a shared static one.
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tm);
    return buf;
}

VyrKeyEventData custom(const char* name, std::string json = "") {
    return VyrKeyEventData(VyrXRKeyEvent::CUSTOM, std::string(name), std::move(json));
}

}  // namespace

void VyrTouch::DebugLog(const std::string& info) { Tools::Debug::Log("VyrTouch（触控板）==>" + info); }

void VyrTouch::onCreate() {
    Tools::Debug::Log("VyrTouch==>vyrControllerModule!");
    ControllerModule = VyrSDK::VyrXRManager::Instance().ControllerModule;
}

// The keys are tested in a fixed order and the first hit returns, so two keys pressed in one frame
// yield one event: Escape together with Up gives only BACK.
std::optional<VyrKeyEventData> VyrTouch::SimulatedKeyEvent(const engine::Input& input) {
    using engine::Key;
    if (input.keyDown(Key::Escape)) return VyrKeyEventData(VyrXRKeyEvent::BACK, "", "");
    if (input.keyDown(Key::Home)) return VyrKeyEventData(VyrXRKeyEvent::HOME, "", "");
    if (input.keyDown(Key::Up)) return custom("last");
    if (input.keyDown(Key::Down)) return custom("next");
    static const std::pair<Key, const char*> digits[] = {
        {Key::Alpha1, "play"},     {Key::Alpha2, "pause"},     {Key::Alpha3, "likeTrue"}, {Key::Alpha4, "likeFalse"},
        {Key::Alpha5, "download"}, {Key::Alpha6, "user_info"}, {Key::Alpha7, "danmu_on"}, {Key::Alpha8, "danmu_off"},
    };
    for (auto& [key, name] : digits)
        if (input.keyDown(key)) return custom(name);
    if (input.keyDown(Key::Alpha9)) {
        nlohmann::ordered_json body;
        body["danMu"] = "弹幕消息" + localDateTime();
        return custom("danmu", body.dump());
    }
    if (input.keyDown(Key::F1)) {
        // The ordered variant keeps insertion order, so the text is {"total":0,"current":10000};
        // the plain json type would sort the keys.
        nlohmann::ordered_json body;
        body["total"] = 0;
        body["current"] = 10000;
        return custom("video_seek", body.dump());
    }
    return std::nullopt;
}

void VyrTouch::onUpdate() {
    auto& queue = VyrSDK::VyrControllerModule::QueueASMessageKeyEventReceiver;
    // The desktop program stands in for the device's service.
    if (!engine::Platform::isAndroid())
        if (auto simulated = SimulatedKeyEvent(engine().input())) queue.Enqueue(std::move(*simulated));

    // One event per call, so a backlog of three takes three frames and each event's effects are in
    // place before the next is handled.
    std::optional<VyrKeyEventData> event = queue.TryDequeue();
    if (!event) return;
    try {
        Dispatch(*event);
    } catch (const std::exception& e) {
        // Ends this event only; it is not retried.
        engine::Log::error(std::string("VyrTouch==>") + e.what());
    }
}

void VyrTouch::Dispatch(const VyrKeyEventData& event) {
    switch (event.enumMenuEvent) {
        case VyrXRKeyEvent::CUSTOM: {
            IVyrMenuEventCustom* receiver = engine().findObjectOfType<IVyrMenuEventCustom>();
            // A cast across from the interface to the component base that Ref holds. Without a
            // receiver the result is null, which also clears the one remembered from an earlier
            // event.
            vyrSpacePlayerManager = dynamic_cast<engine::Component*>(receiver);
            if (receiver) receiver->OnCUSTOM(event.customValue, event.json);
            break;
        }
        case VyrXRKeyEvent::HOME: NotifyDefault(false); break;
        case VyrXRKeyEvent::BACK: {
            // The screens come first and the stack is read only afterwards, so a button that a
            // screen adds or removes in OnBACK decides what is pressed below.
            NotifyDefault(true);
            // As the wearer's click: a hidden or disabled button does nothing.
            if (!GlobalBack.empty())
                if (engine::ui::Button* button = GlobalBack.back().get()) button->press();
            break;
        }
        default: break;  // consumed
    }
}

// Works in two passes: collect all receivers as Refs, then call them, since a call may destroy
// objects still waiting in the list. A screen that throws ends the loop, so later screens are not
// told and, for back, the button is not pressed; onUpdate logs it.
void VyrTouch::NotifyDefault(bool back) {
    ListIVyrMenuEventDefault.clear();
    for (IVyrMenuEventDefault* screen : FindAllTypes<IVyrMenuEventDefault>())
        ListIVyrMenuEventDefault.emplace_back(dynamic_cast<engine::Component*>(screen));
    for (auto& ref : ListIVyrMenuEventDefault) {
        // An earlier screen may have destroyed a later one.
        auto* screen = dynamic_cast<IVyrMenuEventDefault*>(ref.get());
        if (!screen) continue;
        if (back) screen->OnBACK();
        else screen->OnHOME();
    }
}

// Searches from the top down, so with the stack A, B, A, removing A leaves A, B. A button that is
// not on the stack changes nothing.
void VyrTouch::RemoveGlobalBack(engine::ui::Button* button) {
    for (auto it = GlobalBack.end(); it != GlobalBack.begin();) {
        // Step back before reading, because end() itself must not be dereferenced.
        --it;
        if (it->get() == button) {
            // Erasing invalidates the iterator, so the loop has to be left at once.
            GlobalBack.erase(it);
            return;
        }
    }
}
