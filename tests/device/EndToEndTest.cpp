// The whole program run as on the glasses: vyrspace with the simulated
// device, driven through the channel and through vyr-device.
#include <gtest/gtest.h>

#include <algorithm>

#include "DeviceTestSupport.h"

namespace {

using vyrtest::Program;
using vyrtest::readFile;
using vyrtest::waitForText;

const std::string kBin = VYR_BINARY_DIR "/bin";

TEST(EndToEnd, TheProgramRunsAsOnTheDeviceThroughTheChannel) {
    vyrtest::TempDir dir;
    const std::string sock = dir.path() + "/device.sock";
    const std::string err = dir.path() + "/vyrspace.err";
    Program app({kBin + "/vyrspace", "--headless", "--device-sim", sock, "--sdcard-root", dir.path(),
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
        auto early = std::find_if(before.begin(), before.end(),
                                  [](const std::string& l) { return l.find("\"getAppStartData\"") != std::string::npos; });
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
    int rc = std::system((kBin + "/vyr-device " + sock + " custom next > " + out).c_str());
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(readFile(out), "{\"op\":\"ack\",\"for\":\"key\",\"delivered\":true}\n");
    EXPECT_TRUE(waitForText(err, R"(onReceiverKeyEvent  {"enumMenuEvent":100,"customValue":"next","json":""})"));
    EXPECT_NE(std::system((kBin + "/vyr-device " + sock + " key NOPE 2>/dev/null").c_str()), 0);
    EXPECT_TRUE(app.running());
    EXPECT_EQ(readFile(err).find("tok-e2e"), std::string::npos);  // the token is never logged
}

}  // namespace
