// The whole program run as on the glasses: vyrspace with the simulated
// device, driven through the channel and through vyr-device.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>

#include <glm/vec2.hpp>

#include "DeviceTestSupport.h"
#include "support/SimProcess.h"
#include "support/TestFiles.h"

namespace {

using vyrtest::Program;
using vyrtest::readFile;
using vyrtest::waitForText;

using vyrtest::kProgramDir;

TEST(EndToEnd, TheProgramRunsAsOnTheDeviceThroughTheChannel) {
    vyrtest::TempDir dir;
    const std::string sock = dir.path() + "/device.sock";
    const std::string err = dir.path() + "/vyrspace.err";
    Program app({kProgramDir + "/vyrspace", "--headless", "--device-sim", sock, "--sdcard-root", dir.path(),
                 "--device-token", "tok-e2e", "--device-app-type", "test", "--device-start-data", R"({"action":57})"},
                err);

    {
        vyrtest::ChannelClient driver(sock);
        ASSERT_TRUE(driver.connected()) << readFile(err);
        std::vector<std::string> before;
        ASSERT_NE(driver.waitFor("getToken", &before), "") << readFile(err);
        // The configuration's tool queries, then the three registrations in
        // module order; other start-up calls may sit in between.
        auto position = [&](const std::string& line) {
            return std::find(before.begin(), before.end(), line) - before.begin();
        };
        const std::vector<std::string> ordered = {
            R"({"op":"getAppType","result":"test"})",
            R"({"op":"getHost","result":null})",
            R"({"op":"isAutoPlay","result":false})",
            R"({"op":"setVyrXRClientOperator","interface":"com.vyr.ar.ovrin.operator.VyrXRClientOperator"})",
            R"({"op":"setVyrXRAuthOperator","interface":"com.vyr.ar.ovrin.operator.VyrXRAuthOperator"})",
            R"({"op":"setVyrXRControllerOperator","interface":"com.vyr.ar.ovrin.operator.VyrXRControllerOperator"})",
        };
        for (size_t i = 0; i < ordered.size(); ++i) {
            ASSERT_LT(position(ordered[i]), long(before.size())) << ordered[i];
            EXPECT_EQ(std::count(before.begin(), before.end(), ordered[i]), 1) << ordered[i];
            if (i) EXPECT_LT(position(ordered[i - 1]), position(ordered[i])) << ordered[i];
        }
        EXPECT_TRUE(waitForText(err, "initVyrSDK ==> VyrAuthModule  is ready True"));
        EXPECT_TRUE(waitForText(err, "VyrSpaceConfig==>初始化Lumora视频版本类型：【testServer】"));

        // The start instruction is asked for once the main scene starts; it
        // waits for app-ready before it runs.
        auto early = std::find_if(before.begin(), before.end(), [](const std::string& l) {
            return l.find("\"getAppStartData\"") != std::string::npos;
        });
        std::string startData = early != before.end() ? *early : driver.waitFor("getAppStartData");
        ASSERT_NE(startData, "") << readFile(err);
        EXPECT_EQ(nlohmann::json::parse(startData)["result"], R"({"action":57})");
        EXPECT_TRUE(waitForText(err, R"(VyrSpaceStart==>ASToOvrin 启动指令：{"action":57})"));
        EXPECT_EQ(readFile(err).find("ExecuteInstruction"), std::string::npos);

        driver.send({{"op", "app_ready"}});
        EXPECT_EQ(driver.answer(), nlohmann::json::parse(R"({"op":"ack","for":"app_ready","delivered":true})"));
        EXPECT_TRUE(waitForText(err, "VyrXRClientModule.isAppReadyReceiver==>Ture：(可执行启动指令)!"));
        EXPECT_TRUE(waitForText(err, "VyrSpaceStart.ExecuteInstruction==> action =57"));
        driver.send({{"op", "key"}, {"index", 1}, {"customValue", ""}, {"json", ""}});
        EXPECT_EQ(driver.answer()["delivered"], true);
        EXPECT_TRUE(waitForText(err, R"(onReceiverKeyEvent  {"enumMenuEvent":1,"customValue":"","json":""})"));
        driver.sendRaw("{\"op\":\"key\",\"index\":\"BACK\"}\n");
        EXPECT_EQ(driver.answer()["op"], "error");
    }  // the driver leaves; the program goes on

    ASSERT_TRUE(app.running());
    std::string out = dir.path() + "/cli.out";
    int rc = std::system((kProgramDir + "/vyr-device " + sock + " custom next > " + out).c_str());
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(readFile(out), "{\"op\":\"ack\",\"for\":\"key\",\"delivered\":true}\n");
    EXPECT_TRUE(waitForText(err, R"(onReceiverKeyEvent  {"enumMenuEvent":100,"customValue":"next","json":""})"));
    EXPECT_NE(std::system((kProgramDir + "/vyr-device " + sock + " key NOPE 2>/dev/null").c_str()), 0);
    EXPECT_TRUE(app.running());
    EXPECT_EQ(readFile(err).find("tok-e2e"), std::string::npos);  // the token is never logged
}

}  // namespace

namespace {

// The wearer's finger on the pad, aiming by what the program logs (--log):
// where each slide left the cursor and what the pointer is over. The cursor
// moves by frame time, so a slide's reach is measured, not assumed.
class TouchPad {
public:
    TouchPad(vyrtest::ChannelClient& driver, std::string errPath) : driver_(driver), err_(std::move(errPath)) {}

    std::vector<std::string> lines(const std::string& tag) const {
        std::vector<std::string> out;
        std::istringstream in(vyrtest::readFile(err_));
        for (std::string l; std::getline(in, l);)
            if (l.find(tag) != std::string::npos) out.push_back(l);
        return out;
    }
    std::string over() const {
        auto l = lines("pointer over ");
        return l.empty() ? "" : l.back();
    }
    void touch(float x, float y, int action) {
        driver_.send({{"op", "ar_touch"}, {"x", x}, {"y", y}, {"action", action}});
        EXPECT_EQ(driver_.answer().value("op", ""), "ack");
    }
    // Finger down, held past the tap time, moved by (dx, dy) touch units, lifted.
    bool slide(float dx, float dy) {
        const size_t before = lines("VCtrlRayCast==>cursor (").size();
        int n = std::clamp(int(std::max(std::fabs(dx), std::fabs(dy)) / 3.0f) + 1, 1, 12);
        auto step = [&](float d) {
            float u = d / float(n);
            if (std::fabs(u) < 0.5f) return 0.0f;
            return std::fabs(u) > 2.5f ? u : std::copysign(2.6f, u);  // the cursor ignores 2 or less
        };
        const float ux = step(dx), uy = step(dy);
        touch(pad_.x, pad_.y, 0);
        touch(pad_.x, pad_.y, 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        for (int i = 1; i <= n; ++i) touch(pad_.x + ux * float(i), pad_.y + uy * float(i), 2);
        const glm::vec2 units{ux * float(n), uy * float(n)};
        pad_ += units;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        touch(pad_.x, pad_.y, 1);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::vector<std::string> l;
        while ((l = lines("VCtrlRayCast==>cursor (")).size() <= before) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        glm::vec2 now;
        if (std::sscanf(l.back().c_str() + l.back().find("cursor ("), "cursor (%f, %f)", &now.x, &now.y) != 2)
            return false;
        const float moved = std::fabs(now.x - cursor_.x) + std::fabs(now.y - cursor_.y);
        const float spent = std::fabs(units.x) + std::fabs(units.y);
        const bool onEdge = now.x <= 0 || now.x >= 1920 || now.y <= 0 || now.y >= 1080;
        if (spent > 0 && moved > 0 && !onEdge) gain_ = moved / spent;
        else if (spent > 0) gain_ *= 2;  // stopped at the edge: it reaches further than thought
        cursor_ = now;
        return true;
    }
    // Brings the cursor near target (grid pixels, y up) until the pointer is over `name`.
    bool aim(glm::vec2 target, const std::string& name) {
        for (int i = 0; i < 25; ++i) {
            glm::vec2 e = target - cursor_;
            if (std::fabs(e.x) < 25 && std::fabs(e.y) < 25 && over().find(name) != std::string::npos) return true;
            if (std::fabs(e.x) < 25 && std::fabs(e.y) < 25) e = {0, 30};  // near but not on it: try a little higher
            if (!slide(e.x / gain_, -e.y / gain_)) return false;
        }
        return over().find(name) != std::string::npos;
    }
    void tap() {
        touch(pad_.x, pad_.y, 0);
        touch(pad_.x, pad_.y, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }

private:
    vyrtest::ChannelClient& driver_;
    std::string err_;
    glm::vec2 pad_{0.0f};
    glm::vec2 cursor_{960.0f, 540.0f};
    float gain_ = 100.0f / 60.0f;  // cursor pixels per touch unit at 60 frames a second
};

}  // namespace

namespace {

// Whether the program holds the file open (playing it).
bool HoldsOpen(pid_t pid, const std::string& path) {
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::error_code rc;
        if (std::filesystem::read_symlink(fd.path(), rc) == path) return true;
    }
    return false;
}

TEST(EndToEnd, TheTouchPadOpensATileAndPlaysALocalFile) {
    vyrtest::SimProcess sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    vyrtest::TempDir dir;
    // One local video where the library looks ("/sdcard/Movies").
    std::filesystem::create_directories(dir.path() + "/Movies");
    const std::string clip = dir.path() + "/Movies/stripes.mp4";
    ASSERT_EQ(std::system(
                  ("ffmpeg -v error -y -f lavfi -i testsrc2=s=320x180:d=30:r=25 -c:v libx264 -pix_fmt yuv420p " + clip)
                      .c_str()),
              0);
    const std::string sock = dir.path() + "/device.sock";
    const std::string err = dir.path() + "/vyrspace.err";
    Program app({kProgramDir + "/vyrspace", "--headless", "--log", "--device-sim", sock, "--sdcard-root", dir.path(),
                 "--server-url", sim.url(), "--ca-file", sim.caFile()},
                err);
    vyrtest::ChannelClient driver(sock);
    ASSERT_TRUE(driver.connected()) << readFile(err);
    ASSERT_NE(driver.waitFor("getAppStartData", nullptr, 120.0), "") << readFile(err);
    driver.send({{"op", "app_ready"}});
    EXPECT_EQ(driver.answer()["delivered"], true);
    driver.send({{"op", "head_lock"}, {"value", 0}});  // the fixed view: the ray cursor
    EXPECT_EQ(driver.answer()["op"], "ack");
    ASSERT_TRUE(waitForText(err, "VRControllerInputModule==>pointer over", 60.0)) << readFile(err);

    TouchPad pad(driver, err);
    // The middle tile's cover, just above the cursor's start.
    ASSERT_TRUE(pad.aim({960, 700}, "RawImage_VideoCoverImg")) << pad.over();
    pad.tap();
    EXPECT_TRUE(waitForText(err, "VyrSpacePlayerManager==>OpenPlayerView:HomePage_all", 60.0)) << pad.over();

    // The feed hides the ray (the controller's menu drives it): back through the controller.
    driver.send({{"op", "key"}, {"index", 1}, {"customValue", ""}, {"json", ""}});
    EXPECT_EQ(driver.answer()["delivered"], true);
    ASSERT_TRUE(waitForText(err, R"(onReceiverKeyEvent  {"enumMenuEvent":1)", 30.0));
    std::this_thread::sleep_for(std::chrono::seconds(1));

    // The top bar's "Local" tab.
    ASSERT_TRUE(pad.aim({944, 1018}, "MainButton_5")) << pad.over();
    pad.tap();
    ASSERT_TRUE(waitForText(err, "GameSceneManager.LoadSceneAsync==>VyrPlayerLocal", 60.0)) << pad.over();

    // The local list opens with the scene; its first entry plays the file.
    ASSERT_TRUE(waitForText(err, "IELoadPlaylistFormLocal==>", 60.0)) << readFile(err);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_FALSE(HoldsOpen(app.pid(), clip));
    ASSERT_TRUE(pad.aim({1445, 750}, "pointer over Content/0 ")) << pad.over();  // entries are named by their index
    pad.tap();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!HoldsOpen(app.pid(), clip) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(HoldsOpen(app.pid(), clip)) << pad.over();
    EXPECT_TRUE(app.running());
}

}  // namespace
