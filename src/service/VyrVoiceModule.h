#pragma once
// The voice module. The manager does not create it; it is part of the bridge.
#include <string>

#include "service/VyrBaseModule.h"
#include "service/VyrMessageQueue.h"

namespace VyrSDK {

class VyrVoiceModule : public VyrBaseModule {
public:
    explicit VyrVoiceModule(const std::string& operatorPath);

    std::string GetTag() const override { return "VyrVoice"; }
    void ClearVyrMessage() override;

    void StartService();
    void IsUseSystemUI(bool value);

    // Nothing drains these yet: bounded, keeping the newest.
    static inline VyrMessageQueue<bool> QueueASMessageVoiceReadyReceiver{16, "QueueASMessageVoiceReadyReceiver"};
    static inline VyrMessageQueue<std::string> QueueASMessageSemanticSuccessReceiver{
        64, "QueueASMessageSemanticSuccessReceiver"};
    static inline VyrMessageQueue<std::string> QueueASMessageSemanticFailureReceiver{
        64, "QueueASMessageSemanticFailureReceiver"};
};

}  // namespace VyrSDK
