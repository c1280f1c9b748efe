#pragma once
// The controller module: messages to the service, controller switching, and
// the touch and key queues its callbacks fill.
#include <optional>
#include <string>

#include "service/VyrBaseModule.h"
#include "service/VyrEventData.h"
#include "service/VyrMessageQueue.h"

namespace VyrSDK {

class VyrControllerModule : public VyrBaseModule {
public:
    explicit VyrControllerModule(const std::string& operatorPath);

    std::string GetTag() const override { return "VyrController"; }
    void ClearVyrMessage() override;

    void SendKeyEventToAndroid(int ordinal, const std::optional<std::string>& customType,
                               const std::optional<std::string>& jsonValue);
    void ShowDefaultController();
    void SwitchController(const std::string& tag);
    std::string GetCurrentControllerTag();
    void OpenLog(bool value);

    // Nothing drains the touch queue yet: bounded, keeping the newest.
    static inline VyrMessageQueue<VyrTouchEventData> QueueASMessageTouchEventReceiver{
        256, "QueueASMessageTouchEventReceiver"};
    // Drained one per frame by VyrTouch.
    static inline VyrMessageQueue<VyrKeyEventData> QueueASMessageKeyEventReceiver{0};  // unbounded
};

}  // namespace VyrSDK
