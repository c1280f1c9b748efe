#include "service/VyrVoiceModule.h"

#include "engine/platform/JavaObject.h"
#include "service/VyrXRVoiceOperator.h"

namespace VyrSDK {

VyrVoiceModule::VyrVoiceModule(const std::string& operatorPath) : VyrBaseModule(operatorPath) {
    ClearVyrMessage();
    RegisterProxy("setVyrXRVoiceOperator", std::make_shared<VyrXRVoiceOperator>());
}

void VyrVoiceModule::ClearVyrMessage() {
    QueueASMessageVoiceReadyReceiver.Clear();
    QueueASMessageSemanticSuccessReceiver.Clear();
    QueueASMessageSemanticFailureReceiver.Clear();
}

void VyrVoiceModule::StartService() {
    if (IsOperatorReady()) Operator->callVoid("startVoiceService");
}

void VyrVoiceModule::IsUseSystemUI(bool value) {
    if (IsOperatorReady()) Operator->callVoid("isUseSystemUI", {value});
}

}  // namespace VyrSDK
