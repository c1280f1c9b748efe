/*
 * Sorts the voice service's callbacks into the voice module's three queues, matching each by name
 * and argument count together.
 */
#include "service/VyrXRVoiceOperator.h"

#include "service/VyrVoiceModule.h"

namespace VyrSDK {

using namespace engine::java;

Value VyrXRVoiceOperator::invoke(const std::string& method, const Args& args) {
    if (method == "onVyrVoiceReady" && args.empty()) {
        VyrVoiceModule::QueueASMessageVoiceReadyReceiver.Enqueue(true);
        return {};
    }
    if (method == "onSemanticResultSuccess" && args.size() == 1) {
        // A missing text is queued as "", so the callback still leaves an entry for the reader to
        // see.
        VyrVoiceModule::QueueASMessageSemanticSuccessReceiver.Enqueue(asString(args[0], "result").value_or(""));
        return {};
    }
    if (method == "onSemanticResultFail" && args.size() == 1) {
        VyrVoiceModule::QueueASMessageSemanticFailureReceiver.Enqueue(asString(args[0], "message").value_or(""));
        return {};
    }
    noSuchMethod(method, args);
}

}  // namespace VyrSDK
