// Resume as a user meets it: the program plays a local file for a while and
// exits; started again on the same data folder, it offers the file from
// where it was (the prompt on the screen) and shows it in the format chosen
// for it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "LocalFixtures.h"
#include "engine/render/Texture.h"
#include "local/LibraryStore.h"

namespace localtest {
namespace {

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the program headless on the local file, no network beyond a closed loopback port.
int RunProgram(const TempDir& home, const std::string& clip, int frames, const std::string& extra,
               const std::filesystem::path& logFile) {
    const std::string instruction = R"({"action":80,"locationVideoData":{"locationVideoPath":")" + clip +
                                    R"(","type":1}})";
    std::string cmd = "XDG_DATA_HOME='" + home.str() + "' XDG_CACHE_HOME='" + home.str() + "/cache' '" +
                      VYR_BINARY_DIR + "/bin/vyrspace' --headless --frames " + std::to_string(frames) +
                      " --server-url https://127.0.0.1:9/ --start-instruction '" + instruction + "' " + extra + " >'" +
                      logFile.string() + "' 2>&1";
    return std::system(cmd.c_str());
}

TEST(ResumeProcessTest, ASecondRunOffersTheFileFromWhereTheFirstLeftIt) {
    const std::string clip = MakeFormatClip("long.mp4", "160x90", "", 60);
    ASSERT_FALSE(clip.empty());
    TempDir home;
    // About seven seconds of playback at the program's own frame pacing.
    ASSERT_EQ(RunProgram(home, clip, 420, "", home.path() / "first.log"), 0) << ReadAll(home.path() / "first.log");
    double kept = 0;
    {
        LibraryStore store(home.str() + "/vyrspace");
        store.waitLoaded();
        auto state = store.get(clip);
        ASSERT_TRUE(state) << ReadAll(home.path() / "first.log");
        kept = state->position;
        // As if the user had chosen a format for it in that run.
        state->formatChoice = engine::media::VideoFormat{engine::media::VideoProjection::Sphere360,
                                                         engine::media::StereoLayout::TopBottom, false};
        store.put(*state);
    }
    ASSERT_GE(kept, 5.0);

    const auto shot = home.path() / "resume.png";
    ASSERT_EQ(RunProgram(home, clip, 30, "--screenshot '" + shot.string() + "'", home.path() / "second.log"), 0);
    const std::string log = ReadAll(home.path() / "second.log");
    const std::string offered = "\"long.mp4\" offered: " + [&] {
        const long long t = static_cast<long long>(kept);
        char b[32];
        std::snprintf(b, sizeof b, "Resume from %02lld:%02lld", t / 60, t % 60);
        return std::string(b);
    }();
    EXPECT_NE(log.find(offered), std::string::npos) << log;
    EXPECT_NE(log.find("format of \"long.mp4\" as chosen before: 360 tb"), std::string::npos) << log;

    // The prompt's accent-coloured button shows at the bottom middle of the
    // screen's strip (1920 x 1080: its lower edge is near y 740), over the
    // sphere view.
    auto picture = engine::render::Texture::loadFile(shot.string());
    ASSERT_TRUE(picture) << "no screenshot";
    ASSERT_EQ(picture->width(), 1920);
    const auto& px = picture->pixels();
    int accent = 0;
    for (int y = 600; y < 740; ++y)
        for (int x = 640; x < 1280; ++x) {
            const uint8_t* p = &px[(size_t(y) * 1920 + x) * 4];
            if (std::abs(p[0] - 76) < 24 && std::abs(p[1] - 141) < 24 && p[2] > 220) ++accent;
        }
    EXPECT_GT(accent, 5000) << "no resume prompt in " << shot;
}

}  // namespace
}  // namespace localtest
