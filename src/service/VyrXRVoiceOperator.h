#pragma once
// The voice callback proxy; only touches its module's queues.
#include "engine/platform/JavaObject.h"

namespace VyrSDK {

class VyrXRVoiceOperator : public engine::java::JavaProxy {
public:
    VyrXRVoiceOperator() : JavaProxy("com.vyr.ar.ovrin.operator.VyrXRVoiceOperator") {}

protected:
    engine::java::Value invoke(const std::string& method, const engine::java::Args& args) override;
};

}  // namespace VyrSDK
