// The switchable log, its start-up switch, permissions and the splash hook.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "app/AndroidPermission.h"
#include "app/Debug.h"
#include "app/SkipSplash.h"
#include "app/VyrSpaceConfig.h"
#include "support/AppFixture.h"

namespace {

using engine::LogLevel;

// Checks the log switch, the permission requests and the splash stop, which keep their state in
// statics. That state outlives a test, so the fixtures restore the switch or the permission
// backend in their destructors, and the splash test clears its function by hand. Log output is
// captured and compared line by line, while the permission and splash tests plug in functions that
// record what was called.
struct DebugSwitch : ::testing::Test {
    ~DebugSwitch() override { Tools::Debug::isEnableLog = false; }
};

TEST_F(DebugSwitch, InfoAndWarningOnlyWhileOnErrorsAlways) {
    engine::LogCapture log;
    EXPECT_FALSE(Tools::Debug::isEnableLog);  // off unless changed
    Tools::Debug::Log("i1");
    Tools::Debug::LogWarning("w1");
    Tools::Debug::LogError("e1");
    Tools::Debug::isEnableLog = true;
    Tools::Debug::Log("i2");
    Tools::Debug::LogWarning("w2");
    Tools::Debug::LogError("e2");
    std::vector<std::pair<LogLevel, std::string>> lines;
    for (auto& l : log.lines()) lines.emplace_back(l.level, l.text);
    // "i1" and "w1" came while the switch was off and are dropped for good, not held back until it
    // goes on. "e1" is there because errors pass in either state.
    EXPECT_EQ(lines, (std::vector<std::pair<LogLevel, std::string>>{{LogLevel::Error, "e1"},
                                                                    {LogLevel::Info, "i2"},
                                                                    {LogLevel::Warning, "w2"},
                                                                    {LogLevel::Error, "e2"}}));
}

// Needs the application fixture because the switch is set when the main scene starts. The
// destructor turns it off again, since one of the tests leaves it on.
struct LogSetting : vyrtest::AppTest {
    ~LogSetting() override { Tools::Debug::isEnableLog = false; }
};

TEST_F(LogSetting, ConfigurationSwitchesTheLogFromTheSettingAtStart) {
    Tools::Debug::isEnableLog = true;  // left over: the start must set it from the setting
    engine.scenes().loadScene("VyrSpace");
    // A frame of zero length is enough: the configuration object exists and has set the switch
    // without any time passing.
    tick(0.0);
    ASSERT_TRUE(VyrSpaceConfig::hasInstance());
    EXPECT_FALSE(Tools::Debug::isEnableLog);
}

TEST_F(LogSetting, LogFlagTurnsTheLogOn) {
    // Has to be set before the scene is loaded, because the start copies the setting into the
    // switch.
    app::AppSettings::Current().logEnabled = true;
    engine.scenes().loadScene("VyrSpace");
    tick(0.0);
    EXPECT_TRUE(Tools::Debug::isEnableLog);
}

struct Permissions : ::testing::Test {
    engine::LogCapture log;
    ~Permissions() override { AndroidPermission::ResetBackend(); }
};

TEST_F(Permissions, DesktopCountsEveryPermissionAsGranted) {
    // On the desktop this call writes nothing; the list and its log lines come from
    // InitAndroidPermission.
    AndroidPermission::Init();
    EXPECT_TRUE(log.lines().empty());
    AndroidPermission::InitAndroidPermission();
    EXPECT_EQ(AndroidPermission::permissionList,
              (std::vector<std::string>{"android.permission.READ_EXTERNAL_STORAGE",
                                        "android.permission.WRITE_EXTERNAL_STORAGE", "android.permission.CAMERA"}));
    EXPECT_EQ(log.texts(LogLevel::Info),
              (std::vector<std::string>{"权限已获取：android.permission.READ_EXTERNAL_STORAGE",
                                        "权限已获取：android.permission.WRITE_EXTERNAL_STORAGE",
                                        "权限已获取：android.permission.CAMERA"}));
    AndroidPermission::InitAndroidPermission();  // the list is rebuilt, not grown
    EXPECT_EQ(AndroidPermission::permissionList.size(), 3u);
}

TEST_F(Permissions, MissingPermissionIsRequestedAndErrorsAreLogged) {
    std::vector<std::string> requested;
    // The two functions are the check and the request, in that order. The check grants the camera
    // alone, so the microphone goes down the request path and the camera does not.
    AndroidPermission::backend() = {[](const std::string& p) { return p == "android.permission.CAMERA"; },
                                    [&](const std::string& p) { requested.push_back(p); }};
    AndroidPermission::GetPermission("android.permission.RECORD_AUDIO");
    AndroidPermission::GetPermission("android.permission.CAMERA");
    EXPECT_EQ(requested, std::vector<std::string>{"android.permission.RECORD_AUDIO"});
    EXPECT_EQ(log.texts(LogLevel::Info), (std::vector<std::string>{"正在获取权限：android.permission.RECORD_AUDIO",
                                                                   "权限已获取：android.permission.CAMERA"}));

    // Only the check is replaced. An exception thrown by it must not reach the caller of
    // GetPermission; it ends up as an error line with the exception's text.
    AndroidPermission::backend().isGranted = [](const std::string&) -> bool {
        throw std::runtime_error("no activity");
    };
    AndroidPermission::GetPermission("android.permission.CAMERA");
    EXPECT_TRUE(log.contains(LogLevel::Error, "ToolAndroidPermission==>Error: no activity"));
}

TEST(SkipSplashHook, RunsTheStopOnceInTheBackground) {
    // The hook acts once, so a call made earlier in this process could leave nothing to count
    // here.
    engine::ProcessState::resetAll();
    // Atomic because the stop runs in the background while this thread goes on.
    std::atomic<int> stops{0};
    SkipSplash::StopSplash() = [&] { ++stops; };
    SkipSplash::BeforeSplashScreen();
    SkipSplash::BeforeSplashScreen();
    // Needed before the count is read, and before the function ends: the stop holds a reference to
    // the local counter.
    SkipSplash::Wait();
    EXPECT_EQ(stops.load(), 1);
    // The static function would otherwise keep a reference to a counter that is gone when the test
    // returns.
    SkipSplash::StopSplash() = nullptr;
}

}  // namespace
