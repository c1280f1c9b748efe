#include "service/VyrAuthModule.h"

#include "engine/platform/JavaObject.h"
#include "service/VyrXRAuthOperator.h"

namespace VyrSDK {

VyrAuthModule::VyrAuthModule(const std::string& operatorPath) : VyrBaseModule(operatorPath) {
    ClearVyrMessage();
    RegisterProxy("setVyrXRAuthOperator", std::make_shared<VyrXRAuthOperator>());
}

void VyrAuthModule::ClearVyrMessage() { QueueASMessageAuthLogoutReceiver.Clear(); }

std::string VyrAuthModule::getToken() {
    if (!IsOperatorReady()) return "";
    return Operator->callString("getToken").value_or("");
}

}  // namespace VyrSDK
