#include "service/VyrXRManager.h"

#include "content/VyrSpaceData.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

namespace VyrSDK {

namespace {
const char* readiness(const VyrBaseModule& m) { return m.IsOperatorReady() ? "True" : "False"; }

// The content requests read the token from the auth module.
[[maybe_unused]] const bool kToken = (
    VyrSpaceData::TokenSource() = [] { return VyrXRManager::Instance().AuthModule->getToken(); }, true);

// Tests in one executable must each start from a fresh process's state: the
// next Instance() connects again.
[[maybe_unused]] const bool kVyrXRManagerResets = engine::ProcessState::onReset("VyrXRManager", [] {
    if (VyrXRManager::HasInstance()) VyrXRManager::Instance().Release();
});
}  // namespace

VyrXRManager& VyrXRManager::Instance() {
    if (!_instance) _instance.reset(new VyrXRManager());
    return *_instance;
}

VyrXRManager::VyrXRManager() {
    const std::string path = VyrBaseModule::vyrXROperatorPath;
    VyrClientModule = std::make_shared<VyrXRClientModule>(path);
    AuthModule = std::make_shared<VyrAuthModule>(path);
    ControllerModule = std::make_shared<VyrControllerModule>(path);
    engine::Log::info(std::string("initVyrSDK ==> VyrXRClientModule  is ready ") + readiness(*VyrClientModule));
    engine::Log::info(std::string("initVyrSDK ==> VyrControllerModule  is ready ") + readiness(*ControllerModule));
    engine::Log::info(std::string("initVyrSDK ==> VyrAuthModule  is ready ") + readiness(*AuthModule));
}

void VyrXRManager::ClearAllVyrMessage() {
    VyrClientModule->ClearVyrMessage();
    AuthModule->ClearVyrMessage();
    ControllerModule->ClearVyrMessage();
}

void VyrXRManager::Release() {
    VyrClientModule->Release();
    ControllerModule->Release();
    AuthModule->Release();
    std::unique_ptr<VyrXRManager> self = std::move(_instance);  // destroys this on return
}

}  // namespace VyrSDK
