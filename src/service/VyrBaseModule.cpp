/*
 * Looks up the Java operator once, at construction, and guards its use; a module that found none
 * stays unconnected.
 */
#include "service/VyrBaseModule.h"

#include "engine/core/Log.h"
#include "engine/platform/JavaObject.h"
#include "service/VyrAndroidPlugin.h"

namespace VyrSDK {

VyrBaseModule::VyrBaseModule(const std::string& operatorPath)
    : Operator(VyrAndroidPlugin::getInstanceK(operatorPath)) {}

bool VyrBaseModule::IsOperatorReady() const {
    if (Operator) return true;
    engine::Log::info(GetTag() + " module is null.");
    return false;
}

// The handle goes first; ClearVyrMessage then reaches the derived module's queues. Later calls
// find no operator and do nothing.
void VyrBaseModule::Release() {
    Operator = nullptr;
    ClearVyrMessage();
}

void VyrBaseModule::RegisterProxy(const std::string& registration, engine::java::JavaRef proxy) {
    if (!IsOperatorReady()) return;
    Operator->callVoid(registration, {std::move(proxy)});
}

}  // namespace VyrSDK
