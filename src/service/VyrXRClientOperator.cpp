/*
 * Turns the service's app-ready callback into one entry in the client module's queue, leaving the
 * reaction to whoever drains it.
 */
#include "service/VyrXRClientOperator.h"

#include "service/VyrXRClientModule.h"

namespace VyrSDK {

engine::java::Value VyrXRClientOperator::invoke(const std::string& method, const engine::java::Args& args) {
    if (method == "onAppReady" && args.empty()) {
        VyrXRClientModule::QueueASMessageAppReadyReceiver.Enqueue(true);
        return {};
    }
    noSuchMethod(method, args);
}

}  // namespace VyrSDK
