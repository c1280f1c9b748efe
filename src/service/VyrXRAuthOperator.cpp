/*
 * Turns the service's logout callback into one entry in the auth module's queue; anything else
 * goes to noSuchMethod.
 */
#include "service/VyrXRAuthOperator.h"

#include "service/VyrAuthModule.h"

namespace VyrSDK {

engine::java::Value VyrXRAuthOperator::invoke(const std::string& method, const engine::java::Args& args) {
    if (method == "onLogout" && args.empty()) {
        VyrAuthModule::QueueASMessageAuthLogoutReceiver.Enqueue(true);
        return {};
    }
    noSuchMethod(method, args);
}

}  // namespace VyrSDK
