#pragma once
// The XR client module: app-ready, head-track lock, re-centring and the
// start instruction.
#include <optional>
#include <string>

#include "service/VyrBaseModule.h"
#include "service/VyrMessageQueue.h"

namespace VyrSDK {

class VyrXRClientModule : public VyrBaseModule {
public:
    explicit VyrXRClientModule(const std::string& operatorPath);

    std::string GetTag() const override { return "VyrClient"; }
    void ClearVyrMessage() override;

    bool IsAppReady();
    // 1 locked, 0 not, -1 no service.
    int IsLockHeadTrack();
    void SetLockHeadTrack();
    void SetUnLockHeadTrack();
    void ResetCenter();
    // The start instruction as JSON text; "" without the service.
    std::string GetAppStartData();

    // Drained by the start-instruction component.
    static inline VyrMessageQueue<bool> QueueASMessageAppReadyReceiver{0};  // unbounded
};

}  // namespace VyrSDK
