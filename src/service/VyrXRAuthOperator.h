#pragma once
// The auth callback proxy; only touches its module's queue.
#include "engine/platform/JavaObject.h"

namespace VyrSDK {

class VyrXRAuthOperator : public engine::java::JavaProxy {
public:
    VyrXRAuthOperator() : JavaProxy("com.vyr.ar.ovrin.operator.VyrXRAuthOperator") {}

protected:
    engine::java::Value invoke(const std::string& method, const engine::java::Args& args) override;
};

}  // namespace VyrSDK
