/*
 * Wraps the XR client service so that callers also work without it: each request first checks the
 * operator and otherwise returns a fixed answer or does nothing. App-ready signals travel the
 * other way, through the registered proxy into a static queue.
 */
#include "service/VyrXRClientModule.h"

#include "engine/platform/JavaObject.h"
#include "service/VyrXRClientOperator.h"
#include "engine/core/ProcessState.h"

namespace {
// Tests in one executable must each start from a fresh process's state.
[[maybe_unused]] const bool kVyrXRClientModuleResets = engine::ProcessState::onReset("VyrXRClientModule", [] {
    VyrSDK::VyrXRClientModule::QueueASMessageAppReadyReceiver.Clear();
});
}  // namespace

namespace VyrSDK {

VyrXRClientModule::VyrXRClientModule(const std::string& operatorPath) : VyrBaseModule(operatorPath) {
    VyrXRClientModule::ClearVyrMessage();  // this class's own: no override runs during construction
    // Comes after the clearing, so a signal sent on registration survives.
    RegisterProxy("setVyrXRClientOperator", std::make_shared<VyrXRClientOperator>());
}

void VyrXRClientModule::ClearVyrMessage() { QueueASMessageAppReadyReceiver.Clear(); }

bool VyrXRClientModule::IsAppReady() {
    // Without a service the answer is true, so a caller waiting on it is not held up.
    if (!IsOperatorReady()) return true;
    return Operator->callBool("isAppReady");
}

int VyrXRClientModule::IsLockHeadTrack() {
    // Compare the result with 1: used as a plain condition, -1 would count as locked.
    if (!IsOperatorReady()) return -1;
    return Operator->callBool("isLockHeadTracker") ? 1 : 0;
}

void VyrXRClientModule::SetLockHeadTrack() {
    if (IsOperatorReady()) Operator->callVoid("lockHeadTrack");
}

void VyrXRClientModule::SetUnLockHeadTrack() {
    if (IsOperatorReady()) Operator->callVoid("unLockScreenTrack");
}

void VyrXRClientModule::ResetCenter() {
    if (IsOperatorReady()) Operator->callVoid("resetCenter");
}

std::string VyrXRClientModule::GetAppStartData() {
    if (!IsOperatorReady()) return "";
    // A call that yields no string also becomes "", so callers cannot tell it from an absent
    // service.
    return Operator->callString("getAppStartData").value_or("");
}

}  // namespace VyrSDK
