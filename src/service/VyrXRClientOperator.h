#pragma once
// The XR client's callback proxy. Runs on the service's threads: it only
// touches its module's queue.
#include "engine/platform/JavaObject.h"

namespace VyrSDK {

class VyrXRClientOperator : public engine::java::JavaProxy {
public:
    VyrXRClientOperator() : JavaProxy("com.vyr.ar.ovrin.operator.VyrXRClientOperator") {}

protected:
    engine::java::Value invoke(const std::string& method, const engine::java::Args& args) override;
};

}  // namespace VyrSDK
