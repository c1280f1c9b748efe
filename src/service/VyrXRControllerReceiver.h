#pragma once
// The controller's callback proxy: touch gestures and key events into their
// queues. Runs on the service's threads; touches nothing but the queues and
// the log. A failure stays here: nothing is queued and nothing is thrown back.
#include "engine/platform/JavaObject.h"

namespace VyrSDK {

class VyrXRControllerReceiver : public engine::java::JavaProxy {
public:
    VyrXRControllerReceiver() : JavaProxy("com.vyr.ar.ovrin.operator.VyrXRControllerOperator") {}

protected:
    engine::java::Value invoke(const std::string& method, const engine::java::Args& args) override;

private:
    void onReceiverTouchEvent(const engine::java::Args& args);
    void onReceiverKeyEvent(const engine::java::Args& args);
};

}  // namespace VyrSDK
