/*
 * Links the voice service to three static queues. Construction empties them and registers the
 * proxy that fills them, while requests to the service go through the base module's operator. The
 * queues are shared by all instances, so building another module discards what was still waiting.
 */
#include "service/VyrVoiceModule.h"

#include "engine/platform/JavaObject.h"
#include "service/VyrXRVoiceOperator.h"
#include "engine/core/ProcessState.h"

namespace {
// Tests in one executable must each start from a fresh process's state.
[[maybe_unused]] const bool kVyrVoiceModuleResets = engine::ProcessState::onReset("VyrVoiceModule", [] {
    VyrSDK::VyrVoiceModule::QueueASMessageVoiceReadyReceiver.Clear();
    VyrSDK::VyrVoiceModule::QueueASMessageSemanticSuccessReceiver.Clear();
    VyrSDK::VyrVoiceModule::QueueASMessageSemanticFailureReceiver.Clear();
});
}  // namespace

namespace VyrSDK {

VyrVoiceModule::VyrVoiceModule(const std::string& operatorPath) : VyrBaseModule(operatorPath) {
    VyrVoiceModule::ClearVyrMessage();  // this class's own: no override runs during construction
    // Registered after the clearing, so a callback that arrives straight away is not thrown out.
    RegisterProxy("setVyrXRVoiceOperator", std::make_shared<VyrXRVoiceOperator>());
}

void VyrVoiceModule::ClearVyrMessage() {
    QueueASMessageVoiceReadyReceiver.Clear();
    QueueASMessageSemanticSuccessReceiver.Clear();
    QueueASMessageSemanticFailureReceiver.Clear();
}

void VyrVoiceModule::StartService() {
    // Without a ready operator the request is dropped, not kept for later.
    if (IsOperatorReady()) Operator->callVoid("startVoiceService");
}

void VyrVoiceModule::IsUseSystemUI(bool value) {
    if (IsOperatorReady()) Operator->callVoid("isUseSystemUI", {value});
}

}  // namespace VyrSDK
