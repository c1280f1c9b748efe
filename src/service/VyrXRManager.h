#pragma once
// The one way to the system service: owns the XR client, auth and controller
// modules. Main thread only (the modules' queues excepted).
//
// Instance() builds the manager on first use; Release() disconnects the
// modules, empties their queues and forgets the manager, so the next
// Instance() connects again. Holders of a module keep it alive, disconnected.
#include <memory>

#include "service/VyrAuthModule.h"
#include "service/VyrControllerModule.h"
#include "service/VyrXRClientModule.h"

namespace VyrSDK {

class VyrXRManager {
public:
    static VyrXRManager& Instance();
    // Whether a manager exists now (without building one).
    static bool HasInstance() { return _instance != nullptr; }

    std::shared_ptr<VyrXRClientModule> VyrClientModule;
    std::shared_ptr<VyrControllerModule> ControllerModule;
    std::shared_ptr<VyrAuthModule> AuthModule;

    VyrXRClientModule& UseXRClient() { return *VyrClientModule; }
    VyrControllerModule& UseController() { return *ControllerModule; }
    VyrAuthModule& UseAuth() { return *AuthModule; }

    void ClearAllVyrMessage();
    // Ends with the manager destroyed: do not touch it afterwards.
    void Release();

private:
    VyrXRManager();
    static inline std::unique_ptr<VyrXRManager> _instance;
};

}  // namespace VyrSDK
