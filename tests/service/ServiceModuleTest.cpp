// The service modules: off the device every call logs and falls back; on the
// device calls are forwarded by name and callbacks only fill the queues.
#include <gtest/gtest.h>

#include <functional>

#include "support/FakeService.h"
#include "app/LumoraHelper.h"
#include "content/VyrSpaceData.h"
#include "engine/core/Log.h"
#include "service/VyrAndroidPlugin.h"
#include "service/VyrVoiceModule.h"
#include "service/VyrXRManager.h"

namespace {

using namespace VyrSDK;
using engine::LogLevel;
using engine::java::Value;

// Drives the service modules against a fake Java side and compares their results, the calls that
// reach Java and the complete log. The two fixtures give the two worlds: OffDevice resets the
// bridge and has no Java service, while OnDevice installs one whose answers a test fills in and
// whose recorded calls it takes. Callbacks go the other way: a test fetches the proxy a module
// registered, calls it as Java would, and reads the module's static queue. Those queues and the
// manager outlive a single object, so the tests must start from a known state.
std::vector<std::string> allTexts(const engine::LogCapture& log) {
    std::vector<std::string> out;
    for (auto& l : log.lines()) out.push_back(l.text);
    return out;
}

// The manager is reached through a static Instance(), so the bridge is reset on both sides of each
// test; otherwise a manager built by one test would still be there for the next and log nothing on
// construction.
class OffDevice : public ::testing::Test {
protected:
    engine::LogCapture log;
    OffDevice() { vyrtest::ResetServiceBridge(); }
    ~OffDevice() override { vyrtest::ResetServiceBridge(); }
};

// The log is compared as a whole, so an extra, missing or moved line fails. Construction looks up
// client, auth and controller in that order, with two lines each. Initialisation then reports
// client, controller and auth, again with two lines each, which makes twelve.
TEST_F(OffDevice, ManagerConstructionLogsEachModuleUnavailable) {
    VyrXRManager::Instance();
    const std::string k = "getInstanceK com.vyr.ar.ovrin.VyrXROperatorManager empty. platform LinuxDesktop";
    std::vector<std::string> expected = {
        k,
        "VyrClient module is null.",
        k,
        "VyrAuth module is null.",
        k,
        "VyrController module is null.",
        "VyrClient module is null.",
        "initVyrSDK ==> VyrXRClientModule  is ready False",
        "VyrController module is null.",
        "initVyrSDK ==> VyrControllerModule  is ready False",
        "VyrAuth module is null.",
        "initVyrSDK ==> VyrAuthModule  is ready False",
    };
    EXPECT_EQ(allTexts(log), expected);
}

// One row of the fallback table. The results are of different types, so call turns each into text:
// a bool or int through to_string, and a void call into an empty string. That lets one loop
// compare them all.
struct Fallback {
    const char* name;
    // The module's name as it stands in its log line; the loop appends " module is null." to it.
    const char* tag;
    std::function<std::string(VyrXRManager&, VyrVoiceModule&)> call;
    std::string expected;
};

TEST_F(OffDevice, EveryCallLogsItsTagAndReturnsItsFallback) {
    // Two fallbacks are not empty. IsAppReady gives true, shown as "1", so the app counts as ready
    // without a service. IsLockHeadTrack gives -1, which differs from the 0 and 1 a device can
    // answer.
    const std::vector<Fallback> cases = {
        {"getToken", "VyrAuth", [](auto& m, auto&) { return m.UseAuth().getToken(); }, ""},
        {"IsAppReady", "VyrClient", [](auto& m, auto&) { return std::to_string(m.UseXRClient().IsAppReady()); }, "1"},
        {"IsLockHeadTrack", "VyrClient",
         [](auto& m, auto&) { return std::to_string(m.UseXRClient().IsLockHeadTrack()); }, "-1"},
        {"SetLockHeadTrack", "VyrClient",
         [](auto& m, auto&) {
             m.UseXRClient().SetLockHeadTrack();
             return std::string();
         },
         ""},
        {"SetUnLockHeadTrack", "VyrClient",
         [](auto& m, auto&) {
             m.UseXRClient().SetUnLockHeadTrack();
             return std::string();
         },
         ""},
        {"ResetCenter", "VyrClient",
         [](auto& m, auto&) {
             m.UseXRClient().ResetCenter();
             return std::string();
         },
         ""},
        {"GetAppStartData", "VyrClient", [](auto& m, auto&) { return m.UseXRClient().GetAppStartData(); }, ""},
        {"SendKeyEventToAndroid", "VyrController",
         [](auto& m, auto&) {
             m.UseController().SendKeyEventToAndroid(100, "video", "{}");
             return std::string();
         },
         ""},
        {"ShowDefaultController", "VyrController",
         [](auto& m, auto&) {
             m.UseController().ShowDefaultController();
             return std::string();
         },
         ""},
        {"SwitchController", "VyrController",
         [](auto& m, auto&) {
             m.UseController().SwitchController("menu");
             return std::string();
         },
         ""},
        {"GetCurrentControllerTag", "VyrController",
         [](auto& m, auto&) { return m.UseController().GetCurrentControllerTag(); }, ""},
        {"OpenLog", "VyrController",
         [](auto& m, auto&) {
             m.UseController().OpenLog(true);
             return std::string();
         },
         ""},
        {"StartService", "VyrVoice",
         [](auto&, auto& v) {
             v.StartService();
             return std::string();
         },
         ""},
        {"IsUseSystemUI", "VyrVoice",
         [](auto&, auto& v) {
             v.IsUseSystemUI(true);
             return std::string();
         },
         ""},
    };
    // Both objects are built before the loop because construction logs too; the clear in each
    // round then leaves just the lines of the call under test.
    VyrXRManager& manager = VyrXRManager::Instance();
    // The voice module is built directly here, from the same operator path constant the base
    // module offers.
    VyrVoiceModule voice(VyrBaseModule::vyrXROperatorPath);
    for (const Fallback& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        EXPECT_EQ(c.call(manager, voice), c.expected);
        // Comparing the whole list proves that a call logs exactly one line, under the tag of its
        // own module.
        EXPECT_EQ(allTexts(log), std::vector<std::string>{std::string(c.tag) + " module is null."});
    }
}

// A Java backend is present here but the platform is still the desktop. Each prepared answer
// differs from the fallback, so a call that slipped through would show twice: in the returned
// value and in the service's call list.
TEST_F(OffDevice, LumoraHelperAndTokenMakeNoJavaCall) {
    auto service = std::make_shared<vyrtest::FakeService>();
    engine::java::ScopedJavaBackend backend(service);
    service->answers = {{"getAppType", std::string("china")},
                        {"getHost", std::string("https://x/")},
                        {"isAutoPlay", true},
                        {"getLanguage", std::string("fr")}};
    LumoraTool::LumoraHelper helper;
    EXPECT_EQ(helper.GetAppType(), std::nullopt);
    EXPECT_EQ(helper.GetLanguage(), std::nullopt);
    EXPECT_FALSE(helper.IsAutoPlay());
    EXPECT_EQ(helper.GetHost(), std::nullopt);
    EXPECT_EQ(VyrSpaceData::localToken(), "");
    EXPECT_TRUE(service->takeCalls().empty());
}

// Member order matters. The log comes first so that it also captures what is written while the
// device is set up, and device must be constructed before service, which refers into it.
class OnDevice : public ::testing::Test {
protected:
    engine::LogCapture log;
    vyrtest::DeviceScope device;
    vyrtest::FakeService& service = *device.service;
};

// Registration and readiness follow different orders: proxies are set for client, auth and
// controller, while the ready lines come as client, controller and auth. Both lists are exact, so
// reordering either step in the manager shows up here.
TEST_F(OnDevice, ConstructionRegistersOneProxyPerModule) {
    VyrXRManager::Instance();
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{
                                       "setVyrXRClientOperator(com.vyr.ar.ovrin.operator.VyrXRClientOperator)",
                                       "setVyrXRAuthOperator(com.vyr.ar.ovrin.operator.VyrXRAuthOperator)",
                                       "setVyrXRControllerOperator(com.vyr.ar.ovrin.operator.VyrXRControllerOperator)",
                                   }));
    EXPECT_EQ(allTexts(log), (std::vector<std::string>{
                                 "initVyrSDK ==> VyrXRClientModule  is ready True",
                                 "initVyrSDK ==> VyrControllerModule  is ready True",
                                 "initVyrSDK ==> VyrAuthModule  is ready True",
                             }));
}

TEST_F(OnDevice, CallsAreForwardedByNameWithTheirArguments) {
    // The fake throws for a method that has no answer, so even the calls that return nothing need
    // an entry; an empty Value stands for their result. The keys are the Java names, several of
    // which differ from the C++ ones, such as switchDefaultController for ShowDefaultController.
    service.answers = {{"getToken", std::string("tok-1")},
                       {"isAppReady", false},
                       {"isLockHeadTracker", true},
                       {"getAppStartData", std::string("{\"type\":1}")},
                       {"getCurrentControllerTag", std::string("menu")},
                       {"lockHeadTrack", Value()},
                       {"unLockScreenTrack", Value()},
                       {"resetCenter", Value()},
                       {"sendKeyEventToAndroid", Value()},
                       {"switchDefaultController", Value()},
                       {"switchController", Value()},
                       {"isOpenControllerLog", Value()}};
    VyrXRManager& m = VyrXRManager::Instance();
    // Throws away the three registration calls made by the constructor, so the list below can
    // begin with getToken().
    service.takeCalls();
    EXPECT_EQ(m.UseAuth().getToken(), "tok-1");
    EXPECT_FALSE(m.UseXRClient().IsAppReady());
    // The Java boolean arrives as an int: true becomes 1 here and false becomes 0 further down,
    // which leaves -1 for "no module".
    EXPECT_EQ(m.UseXRClient().IsLockHeadTrack(), 1);
    EXPECT_EQ(m.UseXRClient().GetAppStartData(), "{\"type\":1}");
    EXPECT_EQ(m.UseController().GetCurrentControllerTag(), "menu");
    m.UseXRClient().SetLockHeadTrack();
    m.UseXRClient().SetUnLockHeadTrack();
    m.UseXRClient().ResetCenter();
    // The missing JSON must reach Java as null and not as an empty string, as the expected call
    // list shows.
    m.UseController().SendKeyEventToAndroid(100, "video", std::nullopt);
    m.UseController().ShowDefaultController();
    m.UseController().SwitchController("menu");
    m.UseController().OpenLog(false);
    EXPECT_EQ(service.takeCalls(), (std::vector<std::string>{
                                       "getToken()",
                                       "isAppReady()",
                                       "isLockHeadTracker()",
                                       "getAppStartData()",
                                       "getCurrentControllerTag()",
                                       "lockHeadTrack()",
                                       "unLockScreenTrack()",
                                       "resetCenter()",
                                       "sendKeyEventToAndroid(100, \"video\", null)",
                                       "switchDefaultController()",
                                       "switchController(\"menu\")",
                                       "isOpenControllerLog(false)",
                                   }));
    service.answers["isLockHeadTracker"] = false;
    service.answers["getToken"] = Value();  // a Java null
    EXPECT_EQ(m.UseXRClient().IsLockHeadTrack(), 0);
    // A null token is turned into an empty string, the same result as without a device, so callers
    // have one case to test for.
    EXPECT_EQ(m.UseAuth().getToken(), "");
    EXPECT_FALSE(log.contains("module is null."));
}

// The fallbacks cover a missing module, not a failing call: once a module is bound, a Java
// exception passes through to the caller. getToken throws because no answer was given for it, and
// isAppReady because a string comes where a boolean is expected.
TEST_F(OnDevice, AFailureInsideAForwardedCallReachesTheCaller) {
    VyrXRManager& m = VyrXRManager::Instance();
    EXPECT_THROW(m.UseAuth().getToken(), engine::java::JavaError);
    service.answers["isAppReady"] = std::string("yes");  // wrong type
    EXPECT_THROW(m.UseXRClient().IsAppReady(), engine::java::JavaError);
}

// Nothing here runs a frame or a dispatcher. The proxies are called directly, so whatever the
// queues hold was put there by the callbacks themselves, and each message waits until someone
// takes it out.
TEST_F(OnDevice, CallbacksOnlyQueueTheirMessages) {
    VyrXRManager::Instance();
    service.proxy("setVyrXRClientOperator")->call("onAppReady");
    service.proxy("setVyrXRAuthOperator")->call("onLogout");
    auto controller = service.proxy("setVyrXRControllerOperator");
    controller->call("onReceiverKeyEvent", {vyrtest::MakeEvent(100), Value(), Value()});
    controller->call("onReceiverTouchEvent", {true, vyrtest::MakeEvent(3), 0.5f, 1.0f, 2.0f, 3.25f});

    // TryDequeue returns an optional, so comparing with true fails both for an empty queue and for
    // a queued false.
    EXPECT_EQ(VyrXRClientModule::QueueASMessageAppReadyReceiver.TryDequeue(), true);
    EXPECT_EQ(VyrAuthModule::QueueASMessageAuthLogoutReceiver.TryDequeue(), true);
    auto key = VyrControllerModule::QueueASMessageKeyEventReceiver.TryDequeue();
    ASSERT_TRUE(key);
    EXPECT_EQ(key->enumMenuEvent, VyrXRKeyEvent::CUSTOM);
    EXPECT_EQ(key->customValue, std::nullopt);  // nulls kept as they came
    EXPECT_EQ(key->json, std::nullopt);
    auto touch = VyrControllerModule::QueueASMessageTouchEventReceiver.TryDequeue();
    ASSERT_TRUE(touch);
    EXPECT_EQ(touch->enumSlideEvent, VyrXRTouch::SINGLE_FINGER_UP_SLIDE);
    EXPECT_FLOAT_EQ(touch->endY, 3.25f);
    // The log shows the raw data: the events as their numbers, 100 and 3, the absent strings as
    // bare null, and whole floats with a decimal, as in 1.0.
    EXPECT_EQ(
        log.texts(LogLevel::Info),
        (std::vector<std::string>{
            "initVyrSDK ==> VyrXRClientModule  is ready True",
            "initVyrSDK ==> VyrControllerModule  is ready True",
            "initVyrSDK ==> VyrAuthModule  is ready True",
            R"(onReceiverKeyEvent  {"enumMenuEvent":100,"customValue":null,"json":null})",
            R"(VyrXRControllerReceiver {"actor":true,"enumSlideEvent":3,"startX":0.5,"startY":1.0,"endX":2.0,"endY":3.25})",
        }));
}

// Java calls these methods, so an error while reading an event must not travel back through the
// proxy. Each failure is caught in the callback and logged, and because the event is read before
// anything is queued, no half-filled message is left.
TEST_F(OnDevice, AControllerCallbackThatFailsQueuesNothingAndDoesNotThrow) {
    VyrXRManager::Instance();
    auto controller = service.proxy("setVyrXRControllerOperator");
    // An event object without "index", a null one, and a text where the event belongs.
    controller->call("onReceiverKeyEvent", {service.activity, std::string("x"), std::string("y")});
    // A null event fails while its index is being read; the null strings beside it would be
    // accepted, as they are for a valid event.
    controller->call("onReceiverKeyEvent", {Value(), Value(), Value()});
    controller->call("onReceiverTouchEvent", {true, std::string("slide"), 0.f, 0.f, 0.f, 0.f});
    EXPECT_EQ(VyrControllerModule::QueueASMessageKeyEventReceiver.Count(), 0u);
    EXPECT_EQ(VyrControllerModule::QueueASMessageTouchEventReceiver.Count(), 0u);
    auto errors = log.texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 3u);
    // The first message is compared in full because it names the class and the field. The other
    // two are checked by their beginning alone, since rfind with position 0 matches only at the
    // start.
    EXPECT_EQ(errors[0], "onReceiverKeyEvent ErrorNoSuchFieldError: android.app.Activity.index");
    EXPECT_EQ(errors[1].rfind("onReceiverKeyEvent ErrorNullPointerException", 0), 0u);
    EXPECT_EQ(errors[2].rfind("VyrXRControllerReceiver ERROR ClassCastException", 0), 0u);
    // A method the interface does not have is the caller's error.
    EXPECT_THROW(controller->call("onSomethingElse"), engine::java::JavaError);
}

// The queues are static and outlast the manager, so they have to be emptied at both ends of its
// life: on Release, and again when a new manager is built, because a proxy handed out earlier can
// still be called in between.
TEST_F(OnDevice, AManagerBuiltAgainAfterReleaseStartsWithEmptyQueues) {
    VyrXRManager::Instance();
    auto oldClient = service.proxy("setVyrXRClientOperator");
    oldClient->call("onAppReady");
    VyrXRManager::Instance().Release();
    EXPECT_FALSE(VyrXRManager::HasInstance());
    EXPECT_EQ(VyrXRClientModule::QueueASMessageAppReadyReceiver.Count(), 0u);
    oldClient->call("onAppReady");  // the Java side still holds the old proxy
    // Drops the calls recorded so far, so that the count of three below stands for the second
    // manager's registrations alone.
    service.takeCalls();
    VyrXRManager::Instance();
    EXPECT_EQ(VyrXRClientModule::QueueASMessageAppReadyReceiver.Count(), 0u);
    EXPECT_EQ(service.takeCalls().size(), 3u);  // registered again
}

// Running on the device is not enough: if the operator class cannot be found, the error is logged,
// the instance is null and the modules act as they do on the desktop. Head tracking then reports
// -1 and Java receives no call.
TEST_F(OnDevice, AMissingClassLeavesTheModulesUnavailable) {
    service.missingClasses.insert("com.vyr.ar.ovrin.VyrXROperatorManager");
    EXPECT_EQ(VyrAndroidPlugin::getInstanceK("com.vyr.ar.ovrin.VyrXROperatorManager"), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::Error, "ClassNotFoundException: com.vyr.ar.ovrin.VyrXROperatorManager"));
    EXPECT_EQ(VyrXRManager::Instance().UseXRClient().IsLockHeadTrack(), -1);
    EXPECT_TRUE(service.takeCalls().empty());
}

// Uses no fixture and works on the real static queue, so it clears the queue before filling it and
// again afterwards; leftovers would shift the numbers here or in a later test.
TEST(ServiceQueues, UndrainedQueuesKeepTheNewestUpToTheirBound) {
    auto& touch = VyrControllerModule::QueueASMessageTouchEventReceiver;
    touch.Clear();
    const size_t bound = touch.Bound();
    ASSERT_GT(bound, 0u);
    // startX carries the running number. The values 0 to bound + 43 go in and the oldest 44 fall
    // out, so the first one left is 44, whatever the bound is.
    for (size_t i = 0; i < bound + 44; ++i) touch.Enqueue(VyrTouchEventData(false, VyrXRTouch(0), float(i), 0, 0, 0));
    EXPECT_EQ(touch.Count(), bound);
    EXPECT_FLOAT_EQ(touch.TryDequeue()->startX, 44.0f);
    touch.Clear();
    EXPECT_GT(VyrAuthModule::QueueASMessageAuthLogoutReceiver.Bound(), 0u);
    EXPECT_GT(VyrVoiceModule::QueueASMessageSemanticSuccessReceiver.Bound(), 0u);
    // A bound of 0 means no limit: key events are commands, and none may be dropped to make room
    // for newer ones.
    EXPECT_EQ(VyrControllerModule::QueueASMessageKeyEventReceiver.Bound(), 0u);  // drained every frame
}

// The expected calls also pin the arguments: the first three methods are given the current
// activity, while getHost takes none.
TEST_F(OnDevice, LumoraHelperCallsTheToolWithTheCurrentActivity) {
    service.answers = {{"getAppType", std::string("overseas")},
                       {"getLanguage", std::string("ko")},
                       {"isAutoPlay", true},
                       {"getHost", std::string("https://host/")}};
    LumoraTool::LumoraHelper helper;
    EXPECT_EQ(helper.GetAppType(), "overseas");
    EXPECT_EQ(helper.GetLanguage(), "ko");
    EXPECT_TRUE(helper.IsAutoPlay());
    EXPECT_EQ(helper.GetHost(), "https://host/");
    EXPECT_EQ(service.takeCalls(),
              (std::vector<std::string>{"getAppType(android.app.Activity)", "getLanguage(android.app.Activity)",
                                        "isAutoPlay(android.app.Activity)", "getHost()"}));
}

// Unlike the modules, the helper catches Java errors itself and returns nullopt or false, so its
// callers need no handler. The log text is the exception's own, with no prefix added.
TEST_F(OnDevice, LumoraHelperLogsAJavaErrorUnchangedAndFallsBack) {
    LumoraTool::LumoraHelper helper;
    EXPECT_EQ(helper.GetAppType(), std::nullopt);
    EXPECT_FALSE(helper.IsAutoPlay());
    EXPECT_EQ(helper.GetHost(), std::nullopt);
    EXPECT_EQ(log.texts(LogLevel::Error), (std::vector<std::string>{"RuntimeException: no answer for getAppType",
                                                                    "RuntimeException: no answer for isAutoPlay",
                                                                    "RuntimeException: no answer for getHost"}));
    service.missingClasses.insert("com.vyr.lumoraspace.LumoraOvrinTool");
    // The same helper has already made calls, yet it now reports the missing class: the class is
    // looked up for each call and not kept from an earlier one.
    EXPECT_EQ(helper.GetLanguage(), std::nullopt);
    EXPECT_TRUE(log.contains(LogLevel::Error, "ClassNotFoundException: com.vyr.lumoraspace.LumoraOvrinTool"));
}

// The static _localToken is overwritten on each read and does not save a call. A token renewed by
// the service is therefore seen at the next read, and two reads make two getToken() calls.
TEST_F(OnDevice, EveryTokenReadAsksTheAuthModuleAgain) {
    service.answers["getToken"] = std::string("t-1");
    EXPECT_EQ(VyrSpaceData::localToken(), "t-1");
    service.answers["getToken"] = std::string("t-2");
    EXPECT_EQ(VyrSpaceData::localToken(), "t-2");
    EXPECT_EQ(VyrSpaceData::_localToken, "t-2");
    auto calls = service.takeCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "getToken()"), 2);
}

}  // namespace
