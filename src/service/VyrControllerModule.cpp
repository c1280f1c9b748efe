/*
 * Forwards controller calls to the Java operator and connects the receiver for its callbacks. Each
 * call first checks the operator, so without the service it logs and does nothing. The queues are
 * static: they outlive a module and are shared by all instances, so they are emptied at
 * construction and on a process reset.
 */
#include "service/VyrControllerModule.h"

#include "engine/platform/JavaObject.h"
#include "service/VyrXRControllerReceiver.h"
#include "engine/core/ProcessState.h"

namespace {
// Tests in one executable must each start from a fresh process's state.
[[maybe_unused]] const bool kVyrControllerModuleResets = engine::ProcessState::onReset("VyrControllerModule", [] {
    VyrSDK::VyrControllerModule::QueueASMessageTouchEventReceiver.Clear();
    VyrSDK::VyrControllerModule::QueueASMessageKeyEventReceiver.Clear();
});
}  // namespace

namespace VyrSDK {

namespace {
// An absent text becomes an empty Value rather than "", so the two remain distinct in the call.
engine::java::Value text(const std::optional<std::string>& s) {
    return s ? engine::java::Value(*s) : engine::java::Value();
}
}  // namespace

VyrControllerModule::VyrControllerModule(const std::string& operatorPath) : VyrBaseModule(operatorPath) {
    // Clearing comes before registration; the other way round, an event arriving in between would
    // be lost.
    VyrControllerModule::ClearVyrMessage();  // this class's own: no override runs during construction
    RegisterProxy("setVyrXRControllerOperator", std::make_shared<VyrXRControllerReceiver>());
}

void VyrControllerModule::ClearVyrMessage() {
    QueueASMessageTouchEventReceiver.Clear();
    QueueASMessageKeyEventReceiver.Clear();
}

// The ordinal is passed on unchecked, as a 32-bit integer.
void VyrControllerModule::SendKeyEventToAndroid(int ordinal, const std::optional<std::string>& customType,
                                                const std::optional<std::string>& jsonValue) {
    if (!IsOperatorReady()) return;
    Operator->callVoid("sendKeyEventToAndroid", {std::int32_t(ordinal), text(customType), text(jsonValue)});
}

void VyrControllerModule::ShowDefaultController() {
    if (IsOperatorReady()) Operator->callVoid("switchDefaultController");
}

void VyrControllerModule::SwitchController(const std::string& tag) {
    if (IsOperatorReady()) Operator->callVoid("switchController", {tag});
}

// "" stands for both no operator and no text returned by it.
std::string VyrControllerModule::GetCurrentControllerTag() {
    if (!IsOperatorReady()) return "";
    return Operator->callString("getCurrentControllerTag").value_or("");
}

void VyrControllerModule::OpenLog(bool value) {
    if (IsOperatorReady()) Operator->callVoid("isOpenControllerLog", {value});
}

}  // namespace VyrSDK
