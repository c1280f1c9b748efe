#include "service/VyrAuthModule.h"

#include "engine/platform/JavaObject.h"
#include "service/VyrXRAuthOperator.h"
#include "engine/core/ProcessState.h"

namespace {
// Tests in one executable must each start from a fresh process's state.
[[maybe_unused]] const bool kVyrAuthModuleResets = engine::ProcessState::onReset("VyrAuthModule", [] {
    VyrSDK::VyrAuthModule::QueueASMessageAuthLogoutReceiver.Clear();
});
}  // namespace

namespace VyrSDK {

VyrAuthModule::VyrAuthModule(const std::string& operatorPath) : VyrBaseModule(operatorPath) {
    VyrAuthModule::ClearVyrMessage();  // this class's own: no override runs during construction
    RegisterProxy("setVyrXRAuthOperator", std::make_shared<VyrXRAuthOperator>());
}

void VyrAuthModule::ClearVyrMessage() { QueueASMessageAuthLogoutReceiver.Clear(); }

std::string VyrAuthModule::getToken() {
    if (!IsOperatorReady()) return "";
    return Operator->callString("getToken").value_or("");
}

}  // namespace VyrSDK
