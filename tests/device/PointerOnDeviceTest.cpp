// The pointer as the wearer sees it: the whole program on the simulated
// glasses against the substitute service, driven through the device's
// channel, its side-by-side picture written by --screenshot and read back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>

#include "DeviceTestSupport.h"
#include "engine/render/Texture.h"
#include "support/SimProcess.h"
#include "support/TestFiles.h"

namespace {

using engine::render::Texture;

using vyrtest::kProgramDir;

vyrtest::SimProcess& Service() {
    static vyrtest::SimProcess sim;
    return sim;
}

struct DeviceRun {
    std::shared_ptr<Texture> picture;
    std::vector<std::string> reports;  // every line the device wrote
    std::string err;
};

// Starts the program, sends the requests once the channel is up, and reads
// the device's lines until the program ends after its screenshot frame.
DeviceRun RunOnDevice(const std::vector<std::string>& extra, const std::vector<nlohmann::json>& requests, int frames) {
    DeviceRun run;
    vyrtest::TempDir dir;
    const std::string sock = dir.path() + "/device.sock", shot = dir.path() + "/shot.png",
                      err = dir.path() + "/vyrspace.err";
    vyrtest::SimProcess& sim = Service();
    EXPECT_TRUE(sim.running()) << sim.error();
    std::vector<std::string> args = {kProgramDir + "/vyrspace",
                                     "--headless",
                                     "--device-sim",
                                     sock,
                                     "--sdcard-root",
                                     dir.path(),
                                     "--server-url",
                                     sim.url(),
                                     "--ca-file",
                                     sim.caFile(),
                                     "--frames",
                                     std::to_string(frames),
                                     "--screenshot",
                                     shot};
    args.insert(args.end(), extra.begin(), extra.end());
    vyrtest::Program app(args, err);
    vyrtest::ChannelClient driver(sock);
    EXPECT_TRUE(driver.connected());
    // The start instruction is read once the main scene runs: its callbacks are registered by then.
    std::string started = driver.waitFor("getAppStartData", &run.reports, 120.0);
    EXPECT_NE(started, "") << vyrtest::readFile(err);
    run.reports.push_back(started);
    for (const auto& r : requests) {
        driver.send(r);
        nlohmann::json answer;
        // Report lines come in between; keep them.
        for (;;) {
            std::string line = driver.readLine(30.0);
            if (line.empty()) break;
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_object() && (j.value("op", "") == "ack" || j.value("op", "") == "error")) {
                answer = j;
                break;
            }
            run.reports.push_back(line);
        }
        EXPECT_EQ(answer.value("op", ""), "ack") << r.dump() << " -> " << answer.dump();
        EXPECT_EQ(answer.value("delivered", false), true) << r.dump();
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (app.running() && std::chrono::steady_clock::now() < deadline) {
        std::string line = driver.readLine(0.2);
        if (!line.empty()) run.reports.push_back(line);
    }
    for (std::string line; !(line = driver.readLine(0.2)).empty();) run.reports.push_back(line);
    EXPECT_FALSE(app.running()) << "the program did not end after its frames";
    run.err = vyrtest::readFile(err);
    std::string error;
    run.picture = Texture::loadFile(shot, &error);
    if (const char* keep = std::getenv("VYR_KEEP_SHOT"))
        std::system(("cp " + shot + " " + keep + " && cp " + err + " " + keep + ".err").c_str());
    EXPECT_TRUE(run.picture) << error << "\n" << run.err;
    return run;
}

// Pixels of the window x0..x1, y0..y1 (from the top) that match.
int Count(const Texture& t, int x0, int x1, int y0, int y1, const std::function<bool(glm::u8vec4)>& match) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) n += match(t.pixel(x, y));
    return n;
}

bool Near(glm::u8vec4 p, glm::ivec3 c, int tolerance) {
    return std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance && std::abs(p.b - c.b) <= tolerance;
}

// The middle of each eye's half of the window.
const int kEyeCentres[2] = {480, 1440};

nlohmann::json HeadLock(int v) { return {{"op", "head_lock"}, {"value", v}}; }

TEST(PointerOnDevice, TheGazePointShowsInTheMiddleOfEachEyeOverThePanels) {
    DeviceRun run = RunOnDevice({}, {{{"op", "app_ready"}}, HeadLock(1)}, 240);
    ASSERT_TRUE(run.picture);
    ASSERT_EQ(run.picture->width(), 1920);
    for (int cx : kEyeCentres) {
        const int y = 540;
        // The white dot, over the tile in the middle of the main screen.
        EXPECT_GE(Count(*run.picture, cx - 6, cx + 6, y - 8, y + 8,
                        [](glm::u8vec4 p) { return p.r >= 215 && p.g >= 215 && p.b >= 215; }),
                  12)
            << "eye at " << cx;
        EXPECT_EQ(Count(*run.picture, cx - 40, cx + 40, y - 40, y + 40,
                        [](glm::u8vec4 p) {
                            return Near(p, {0, 0, 0}, 24);
                        }),
                  0)
            << "a panel lies behind the middle of the eye at " << cx;
    }
}

TEST(PointerOnDevice, TheRayEndsOverThePanelInTheFixedView) {
    // A finger resting on the pad shows the ray; the cursor starts in the middle.
    DeviceRun run =
        RunOnDevice({}, {{{"op", "app_ready"}}, HeadLock(0), {{"op", "ar_touch"}, {"x", 0}, {"y", 0}, {"action", 0}}},
                    240);
    ASSERT_TRUE(run.picture);
    const glm::ivec3 rayBlue{76, 141, 255};
    for (int cx : kEyeCentres) {
        EXPECT_GE(Count(*run.picture, cx - 6, cx + 6, 532, 548, [&](glm::u8vec4 p) { return Near(p, rayBlue, 30); }),
                  12)
            << "the end point in the eye at " << cx;
        // The ray runs down from it towards the wearer.
        EXPECT_GE(Count(*run.picture, cx - 60, cx + 20, 700, 760, [&](glm::u8vec4 p) { return Near(p, rayBlue, 40); }),
                  4)
            << "the ray in the eye at " << cx;
    }
}

TEST(PointerOnDevice, APanoramaStartsFacingThePicturesCentreAndTheBridgeStartsOnce) {
    // Four stripes, left to right red, green, blue, yellow: the picture's centre lies between green and blue.
    vyrtest::TempDir media;
    const std::string clip = media.path() + "/stripes.mp4";
    std::string cmd =
        "ffmpeg -v error -y -f lavfi -i color=c=red:s=160x320:d=6:r=25 -f lavfi -i "
        "color=c=lime:s=160x320:d=6:r=25 -f lavfi -i color=c=blue:s=160x320:d=6:r=25 -f lavfi -i "
        "color=c=yellow:s=160x320:d=6:r=25 -filter_complex hstack=inputs=4 -c:v libx264 -pix_fmt "
        "yuv420p " +
        clip;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string start =
        nlohmann::json{{"action", 80}, {"locationVideoData", {{"locationVideoPath", clip}, {"type", 3}}}}.dump();
    DeviceRun run = RunOnDevice({"--device-start-data", start}, {{{"op", "app_ready"}}, HeadLock(0)}, 300);
    ASSERT_TRUE(run.picture);
    auto isGreen = [](glm::u8vec4 p) { return p.g > 180 && p.r < 90 && p.b < 90; };
    auto isBlue = [](glm::u8vec4 p) { return p.b > 180 && p.r < 90 && p.g < 90; };
    auto isEdge = [](glm::u8vec4 p) { return p.r > 180 && p.b < 90; };  // red or yellow
    for (int cx : kEyeCentres) {
        EXPECT_GE(Count(*run.picture, cx - 60, cx - 20, 300, 320, isGreen), 600) << "eye at " << cx;
        EXPECT_GE(Count(*run.picture, cx + 20, cx + 60, 300, 320, isBlue), 600) << "eye at " << cx;
        EXPECT_EQ(Count(*run.picture, cx - 200, cx + 200, 200, 400, isEdge), 0) << "eye at " << cx;
    }
    // Through the scene change into the local player.
    EXPECT_EQ(std::count_if(run.reports.begin(), run.reports.end(),
                            [](const std::string& l) { return l.find(R"("op":"InitARSDK")") != std::string::npos; }),
              1);
    EXPECT_NE(run.err.find("VyrSpaceStart.ExecuteInstruction==> action =80"), std::string::npos) << run.err;
}

}  // namespace
