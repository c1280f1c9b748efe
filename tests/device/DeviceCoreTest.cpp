// The device's request handling and its Java side: bad requests are refused
// and change nothing; good ones reach the registered proxies; every call of
// the application is reported as one line.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/LumoraHelper.h"
#include "engine/core/Log.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Platform.h"
#include "service/VyrControllerModule.h"
#include "service/VyrTouch.h"
#include "service/VyrXRManager.h"
#include "sim/device/DeviceCore.h"
#include "sim/device/SimJavaBackend.h"

namespace {

using engine::java::Args;
using engine::java::Value;

// Stands in for the application's side of an operator interface and turns each call into one
// readable string, so a test can compare a whole sequence of calls with plain text. The strings go
// into a vector owned by the fixture; proxies registered for different roles share it, which keeps
// their calls in one common order.
class RecordingProxy : public engine::java::JavaProxy {
public:
    explicit RecordingProxy(std::vector<std::string>& calls) : JavaProxy("test.Proxy"), calls_(calls) {}

protected:
    Value invoke(const std::string& method, const Args& args) override {
        std::string c = method + "(";
        for (size_t i = 0; i < args.size(); ++i) {
            if (i) c += ", ";
            // A reference is written by its index field only if it is not null; a null one falls
            // through to typeName at the end of the chain. The order of the branches matters for
            // that reason.
            if (auto* o = std::get_if<engine::java::JavaRef>(&args[i]); o && *o)
                c += "index=" + std::to_string((*o)->getIntField("index"));
            else if (auto* s = std::get_if<std::string>(&args[i])) c += "\"" + *s + "\"";
            else if (auto* f = std::get_if<float>(&args[i])) c += std::to_string(*f).substr(0, 4);
            else if (auto* b = std::get_if<bool>(&args[i])) c += *b ? "true" : "false";
            else c += engine::java::typeName(args[i]);
        }
        calls_.push_back(c + ")");
        return {};
    }

private:
    std::vector<std::string>& calls_;
};

// Gives each test its own core with default configuration and a recording proxy for all three
// roles. Requests go in as text through handleDriverLine, the same way a driver's line would.
class DriverRequests : public ::testing::Test {
protected:
    vyrsim::DeviceCore core{vyrsim::DeviceConfig{}};
    std::vector<std::string> calls;

    DriverRequests() {
        for (const char* role : {"client", "auth", "controller"})
            core.registerOperator(role, std::make_shared<RecordingProxy>(calls));
    }
    // The answer must itself be valid JSON: parse throws otherwise and the test fails.
    nlohmann::json reply(const std::string& line) { return nlohmann::json::parse(core.handleDriverLine(line)); }
};

TEST_F(DriverRequests, BadRequestsAreAnsweredWithAnErrorAndChangeNothing) {
    // Each case breaks one rule: the syntax, the op, a missing or surplus field, a field's type or
    // its range. 1099511627776 is 2 to the power of 40, a whole number that does not fit in 32
    // bits. Surplus fields are refused as well, even on app_ready.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not JSON", "hello"},
        {"truncated", R"({"op":"key","index":1)"},
        {"an array", "[1,2]"},
        {"no op", R"({"index":1})"},
        {"op not a string", R"({"op":5})"},
        {"unknown op", R"({"op":"jump"})"},
        {"key without index", R"({"op":"key"})"},
        {"index as text", R"({"op":"key","index":"1"})"},
        {"fractional index", R"({"op":"key","index":1.5})"},
        {"index out of range", R"({"op":"key","index":1099511627776})"},
        {"customValue a number", R"({"op":"key","index":100,"customValue":5})"},
        {"json an object", R"({"op":"key","index":100,"json":{}})"},
        {"unexpected field", R"({"op":"key","index":1,"extra":true})"},
        {"touch actor as text", R"({"op":"touch","actor":"yes","index":1,"startX":0,"startY":0,"endX":0,"endY":0})"},
        {"touch missing endY", R"({"op":"touch","actor":true,"index":1,"startX":0,"startY":0,"endX":0})"},
        {"head lock 2", R"({"op":"head_lock","value":2})"},
        {"head lock as text", R"({"op":"head_lock","value":"1"})"},
        {"ar touch action 9", R"({"op":"ar_touch","x":0,"y":0,"action":9})"},
        {"app ready with a field", R"({"op":"app_ready","now":true})"},
    };
    for (auto& [name, line] : cases) {
        SCOPED_TRACE(name);
        nlohmann::json r = reply(line);
        EXPECT_EQ(r["op"], "error");
        EXPECT_TRUE(r["error"].is_string());
    }
    // Checked once after the loop, so it covers all cases together: a partly handled key or touch
    // would have left a call, and a refused app_ready or head_lock would have changed its flag.
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(core.appReady());
    EXPECT_FALSE(core.headLocked());
}

TEST_F(DriverRequests, GoodRequestsReachTheProxies) {
    EXPECT_EQ(reply(R"({"op":"app_ready"})"),
              nlohmann::json::parse(R"({"op":"ack","for":"app_ready","delivered":true})"));
    EXPECT_TRUE(core.appReady());
    // An explicit null and, in the next request, missing fields both reach the proxy as null.
    reply(R"({"op":"key","index":100,"customValue":"next","json":null})");
    reply(R"({"op":"key","index":1})");
    // Whole numbers are accepted for coordinates and arrive as floats: startY 1 is recorded as
    // 1.00.
    reply(R"({"op":"touch","actor":false,"index":2,"startX":0.5,"startY":1,"endX":2,"endY":3})");
    reply(R"({"op":"logout"})");
    // Compared as one list, so an extra call, a missing one or a changed order fails too. The
    // head_lock requests come later and are checked through the core's state.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "onAppReady()",
                         R"(onReceiverKeyEvent(index=100, "next", null))",
                         "onReceiverKeyEvent(index=1, null, null)",
                         "onReceiverTouchEvent(false, index=2, 0.50, 1.00, 2.00, 3.00)",
                         "onLogout()",
                     }));
    reply(R"({"op":"head_lock","value":1})");
    EXPECT_TRUE(core.headLocked());
    // Sent while the lock is on, -1 leaves it off.
    reply(R"({"op":"head_lock","value":-1})");
    EXPECT_FALSE(core.headLocked());
}

// With no proxy registered the request is still well formed, so the answer is an ack and not an
// error; only delivered tells the driver that nobody received the event.
TEST(DriverRequestsUnregistered, AnEventBeforeTheApplicationRegisteredIsNotDelivered) {
    vyrsim::DeviceCore core{vyrsim::DeviceConfig{}};
    auto r = nlohmann::json::parse(core.handleDriverLine(R"({"op":"key","index":1})"));
    EXPECT_EQ(r["op"], "ack");
    EXPECT_EQ(r["delivered"], false);
}

// The application's real modules against the device's Java side.
class DeviceJavaSide : public ::testing::Test {
protected:
    engine::LogCapture log;
    std::shared_ptr<vyrsim::DeviceCore> core;
    std::vector<std::string> reports;
    // Members are built in this order and destroyed in reverse, so the Android runtime is in place
    // before the backend is installed and stays until the backend is gone.
    engine::ScopedRuntime android{engine::RuntimePlatform::Android};
    std::unique_ptr<engine::java::ScopedJavaBackend> backend;

    // The language is left unset on purpose of the null case below. The test and the backend share
    // one core: the modules call it from the Java side while the test feeds it driver lines and
    // collects its reports.
    DeviceJavaSide() {
        vyrsim::DeviceConfig c;
        c.token = "secret-token";
        c.startData = R"({"type":1})";
        c.appType = "overseas";
        c.host = "https://127.0.0.1:8443/";
        c.autoplay = true;
        core = std::make_shared<vyrsim::DeviceCore>(c);
        core->setSink([this](const std::string& l) { reports.push_back(l); });
        backend = std::make_unique<engine::java::ScopedJavaBackend>(std::make_shared<vyrsim::SimJavaBackend>(core));
        // A manager left by an earlier test would be bound to that test's device. Dropping it here
        // makes the next Instance() register its operators with this core.
        release();
    }
    // Runs before the members are destroyed, so the manager is released while the backend and core
    // still exist.
    ~DeviceJavaSide() override { release(); }
    static void release() {
        // Asking HasInstance first avoids creating a manager, and with it new registrations, just
        // to release it.
        if (VyrSDK::VyrXRManager::HasInstance()) VyrSDK::VyrXRManager::Instance().Release();
        // The key queue is static and outlives the manager, so events left in it would show up in
        // the next test.
        VyrSDK::VyrControllerModule::QueueASMessageKeyEventReceiver.Clear();
    }
};

TEST_F(DeviceJavaSide, EveryApplicationCallIsReportedAndTheTokenIsNot) {
    auto& m = VyrSDK::VyrXRManager::Instance();
    EXPECT_EQ(m.UseAuth().getToken(), "secret-token");
    EXPECT_EQ(m.UseXRClient().GetAppStartData(), R"({"type":1})");
    // The module answers with 0 or 1, while the device reports the same value as false or true.
    // The second query shows that the lock set in between is kept by the device.
    EXPECT_EQ(m.UseXRClient().IsLockHeadTrack(), 0);
    m.UseXRClient().SetLockHeadTrack();
    EXPECT_EQ(m.UseXRClient().IsLockHeadTrack(), 1);
    m.UseController().SendKeyEventToAndroid(100, "video_mode", R"({"video_mode":1})");
    m.UseController().SwitchController("player");
    EXPECT_EQ(m.UseController().GetCurrentControllerTag(), "player");
    // The three registrations come first, in the order client, auth, controller, before any call
    // made by the test. The getToken line carries no result, unlike the other getters. A result
    // that is itself JSON text is reported as an escaped string, not as a nested object.
    EXPECT_EQ(
        reports,
        (std::vector<std::string>{
            R"({"op":"setVyrXRClientOperator","interface":"com.vyr.ar.ovrin.operator.VyrXRClientOperator"})",
            R"({"op":"setVyrXRAuthOperator","interface":"com.vyr.ar.ovrin.operator.VyrXRAuthOperator"})",
            R"({"op":"setVyrXRControllerOperator","interface":"com.vyr.ar.ovrin.operator.VyrXRControllerOperator"})",
            R"({"op":"getToken"})",
            R"({"op":"getAppStartData","result":"{\"type\":1}"})",
            R"({"op":"isLockHeadTracker","result":false})",
            R"({"op":"lockHeadTrack"})",
            R"({"op":"isLockHeadTracker","result":true})",
            R"({"op":"sendKeyEventToAndroid","ordinal":100,"customType":"video_mode","json":"{\"video_mode\":1}"})",
            R"({"op":"switchController","tag":"player"})",
            R"({"op":"getCurrentControllerTag","result":"player"})",
        }));
    for (auto& r : reports) EXPECT_EQ(r.find("secret-token"), std::string::npos);
}

TEST_F(DeviceJavaSide, TheToolAnswersFromTheDeviceValues) {
    LumoraTool::LumoraHelper helper;
    EXPECT_EQ(helper.GetAppType(), "overseas");
    EXPECT_EQ(helper.GetHost(), "https://127.0.0.1:8443/");
    EXPECT_EQ(helper.GetLanguage(), std::nullopt);  // not given: a Java null
    EXPECT_TRUE(helper.IsAutoPlay());
    // The null language must come back as an empty optional without being logged as an error.
    EXPECT_TRUE(log.texts(engine::LogLevel::Error).empty());
}

TEST_F(DeviceJavaSide, ADriverKeyEventReachesTheKeyQueue) {
    // Creating the manager is what registers the operators; without this call the key event would
    // find no receiver.
    VyrSDK::VyrXRManager::Instance();
    core->handleDriverLine(R"({"op":"key","index":100,"customValue":"likeTrue","json":""})");
    // The event is already queued when handleDriverLine returns, so no waiting is needed. The
    // assertion below guards the access to its fields.
    auto e = VyrSDK::VyrControllerModule::QueueASMessageKeyEventReceiver.TryDequeue();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->customValue, "likeTrue");
    EXPECT_TRUE(log.contains(R"(onReceiverKeyEvent  {"enumMenuEvent":100,"customValue":"likeTrue","json":""})"));
}

TEST_F(DeviceJavaSide, MediaScannerActivityAndWrongCallsBehaveAsOnTheDevice) {
    using namespace engine::java;
    JavaRef activity = JavaBridge::currentActivity();
    JavaRef conn = JavaObject::create("android.media.MediaScannerConnection", {activity, Value()});
    JavaClass("android.media.MediaScannerConnection")
        .callStatic("scanFile", {activity, StringArray{"/sdcard/DCIM/VyrPhotos/a.png"}, Value(), Value()});
    // The report holds just the paths; the activity and the two null arguments are left out.
    EXPECT_EQ(reports.back(), R"({"op":"scanFile","paths":["/sdcard/DCIM/VyrPhotos/a.png"]})");
    bool finished = false;
    core->setOnFinish([&] { finished = true; });
    activity->callVoid("finish");
    EXPECT_TRUE(finished);
    // An unknown class fails as soon as it is looked up, an unknown method when it is called, and
    // a known class when no constructor fits the arguments. All three surface as JavaError.
    EXPECT_THROW(JavaClass("com.vyr.Missing"), JavaError);
    EXPECT_THROW(activity->call("fly"), JavaError);
    EXPECT_THROW(JavaObject::create("com.vyr.ar.client.ARClient", {std::int32_t(1)}), JavaError);
}

TEST(DeviceConfigOptions, FlagsMapToTheDeviceValues) {
    vyrsim::DeviceConfig c;
    std::string error;
    // Option names come without their "--device-" prefix, but the error text below names the full
    // flag as the user typed it.
    ASSERT_TRUE(vyrsim::DeviceConfig::FromOptions({{"token", "t"}, {"autoplay", "true"}, {"app-type", "test"}}, c,
                                                  error));
    EXPECT_EQ(c.token, "t");
    EXPECT_TRUE(c.autoplay);
    EXPECT_EQ(c.appType, "test");
    EXPECT_EQ(c.host, std::nullopt);
    // A flag value such as "yes" is refused, not read as true or false.
    EXPECT_FALSE(vyrsim::DeviceConfig::FromOptions({{"autoplay", "yes"}}, c, error));
    EXPECT_NE(error.find("--device-autoplay"), std::string::npos);
}

}  // namespace

namespace {

TEST(SdcardRoot, DevicePathsMapUnderTheRootAndNothingElseDoes) {
    engine::Platform::setSdcardRoot("/tmp/card/");
    // The root was given with a trailing slash, yet "/sdcard" maps to "/tmp/card" without one. The
    // prefix counts only at the start of the path and as a whole folder name, so "/sdcardx/a"
    // stays as it is.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/sdcard", "/tmp/card"},
        {"/sdcard/Movies/VyrVideos/a.mp4", "/tmp/card/Movies/VyrVideos/a.mp4"},
        {"/sdcardx/a", "/sdcardx/a"},
        {"/data/sdcard/a", "/data/sdcard/a"},
        {"relative/sdcard", "relative/sdcard"},
    };
    for (auto& [in, out] : cases) EXPECT_EQ(engine::Platform::mapDevicePath(in), out) << in;
    // The root belongs to the whole process, so it is set back here to keep later tests from
    // seeing the temporary one.
    engine::Platform::setSdcardRoot("");
    EXPECT_EQ(engine::Platform::mapDevicePath("/sdcard/DCIM"), "/sdcard/DCIM");
}

}  // namespace
