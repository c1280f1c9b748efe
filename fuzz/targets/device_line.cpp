// The simulated device's control channel: each input line goes to the line
// handler as the channel hands it over, with the application's own receivers
// registered, so key and touch lines travel on into the controller queues.
#include <memory>

#include <nlohmann/json.hpp>

#include "fuzz/FuzzTarget.h"
#include "service/VyrAuthModule.h"
#include "service/VyrControllerModule.h"
#include "service/VyrXRAuthOperator.h"
#include "service/VyrXRClientModule.h"
#include "service/VyrXRClientOperator.h"
#include "service/VyrXRControllerReceiver.h"
#include "sim/device/ControlChannel.h"
#include "sim/device/DeviceCore.h"

namespace {

// The core is built on the first call and kept on the heap for the whole process, so no destructor
// runs for it at exit. All inputs share this one core, and whatever state it keeps carries over
// from one input to the next.
vyrsim::DeviceCore& Device() {
    static vyrsim::DeviceCore* core = [] {
        auto* c = new vyrsim::DeviceCore(vyrsim::DeviceConfig{});
        c->registerOperator("controller", std::make_shared<VyrSDK::VyrXRControllerReceiver>());
        c->registerOperator("client", std::make_shared<VyrSDK::VyrXRClientOperator>());
        c->registerOperator("auth", std::make_shared<VyrSDK::VyrXRAuthOperator>());
        return c;
    }();
    return *core;
}

// These queues are static and outlive a single input. Without emptying them, the events of one
// input would still be waiting when the next one runs, and they would pile up over a long run.
void DrainQueues() {
    VyrSDK::VyrControllerModule::QueueASMessageKeyEventReceiver.Clear();
    VyrSDK::VyrControllerModule::QueueASMessageTouchEventReceiver.Clear();
    VyrSDK::VyrXRClientModule::QueueASMessageAppReadyReceiver.Clear();
    VyrSDK::VyrAuthModule::QueueASMessageAuthLogoutReceiver.Clear();
}

}  // namespace

VYR_FUZZ_TARGET(device_line) {
    vyrfuzz::QuietLog();
    const std::string_view text = vyrfuzz::Text(data, size);
    vyrsim::DeviceCore& device = Device();
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        std::string line(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        // When no newline is left, start moves past the end and the loop stops. "a\nb" gives "a"
        // with start 2, then "b" with start 4; a trailing newline adds no empty last line.
        start = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        if (line.size() > vyrsim::ControlChannel::kMaxLine) continue;  // the channel refuses it whole

        // Taken afresh for each line, because the queues are emptied only after the last one.
        const size_t keysBefore = VyrSDK::VyrControllerModule::QueueASMessageKeyEventReceiver.Count();
        const std::string reply = device.handleDriverLine(line);
        VYR_FUZZ_CHECK(reply.find('\n') == std::string::npos, "a reply spans more than one line");
        // With exceptions turned off, malformed text yields a discarded value that is not an
        // object, so the check below reports it.
        auto j = nlohmann::json::parse(reply, nullptr, false);
        VYR_FUZZ_CHECK(j.is_object() && j.contains("op") && j["op"].is_string(),
                       "a reply is not a JSON object with op");
        // value() throws on anything but an object, so nothing else may get past here.
        if (!j.is_object()) continue;
        const std::string op = j.value("op", "");
        VYR_FUZZ_CHECK(op == "ack" || op == "error", "a reply is neither ack nor error");
        if (op == "ack" && j.value("for", "") == "key" && j.value("delivered", false))
            VYR_FUZZ_CHECK(VyrSDK::VyrControllerModule::QueueASMessageKeyEventReceiver.Count() == keysBefore + 1,
                           "an acknowledged key line queued no key event");
        if (op == "error")
            VYR_FUZZ_CHECK(VyrSDK::VyrControllerModule::QueueASMessageKeyEventReceiver.Count() == keysBefore,
                           "a refused line queued a key event");
    }
    DrainQueues();
    return 0;
}
