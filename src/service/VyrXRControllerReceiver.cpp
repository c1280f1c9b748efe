/*
 * Unpacks the Java arguments of the two controller callbacks into event records and queues them
 * for another thread to handle. Each handler converts all arguments before it queues anything, so
 * one bad argument drops the whole event with a log line. The method name and argument count must
 * both match, otherwise the call ends in noSuchMethod.
 */
#include "service/VyrXRControllerReceiver.h"

#include "engine/core/Log.h"
#include "service/VyrControllerModule.h"

namespace VyrSDK {

using namespace engine::java;

namespace {
std::int32_t indexOf(const Value& event, const char* what) {
    JavaRef object = asObject(event, what);
    // Turns a null event object into an error that names the argument, before the field is read
    // through it.
    if (!object) throw JavaError(std::string("NullPointerException: ") + what + " is null");
    return object->getIntField("index");
}
}  // namespace

Value VyrXRControllerReceiver::invoke(const std::string& method, const Args& args) {
    if (method == "onReceiverTouchEvent" && args.size() == 6) {
        onReceiverTouchEvent(args);
        return {};
    }
    if (method == "onReceiverKeyEvent" && args.size() == 3) {
        onReceiverKeyEvent(args);
        return {};
    }
    noSuchMethod(method, args);
}

void VyrXRControllerReceiver::onReceiverTouchEvent(const Args& args) {
    try {
        VyrTouchEventData data(asBool(args[0], "actor"), static_cast<VyrXRTouch>(indexOf(args[1], "slideEvent")),
                               asFloat(args[2], "startX"), asFloat(args[3], "startY"), asFloat(args[4], "endX"),
                               asFloat(args[5], "endY"));
        std::string line = "VyrXRControllerReceiver " + data.ToJson();
        VyrControllerModule::QueueASMessageTouchEventReceiver.Enqueue(data);
        engine::Log::info(line);
    } catch (const std::exception& e) {
        engine::Log::error(std::string("VyrXRControllerReceiver ERROR ") + e.what());
    }
}

void VyrXRControllerReceiver::onReceiverKeyEvent(const Args& args) {
    try {
        // The index is cast without a range check, so a number that names no key event is still
        // queued; the default case in VyrTouch::Dispatch then consumes it.
        VyrKeyEventData data(static_cast<VyrXRKeyEvent>(indexOf(args[0], "menuEvent")),
                             asString(args[1], "customValue"), asString(args[2], "json"));
        // The text must be built before the record is moved into the queue, as the move may leave
        // its strings empty.
        std::string line = "onReceiverKeyEvent  " + data.ToJson();
        VyrControllerModule::QueueASMessageKeyEventReceiver.Enqueue(std::move(data));
        engine::Log::info(line);
    } catch (const std::exception& e) {
        engine::Log::error(std::string("onReceiverKeyEvent Error") + e.what());
    }
}

}  // namespace VyrSDK
