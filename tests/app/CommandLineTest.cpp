// The command line: flags, their environment variables, and bad values.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/CommandLine.h"
#include "start/DataAppStart.h"

namespace {

// Runs the argument parser in-process and checks the settings, options and error texts it
// produces, then launches the built programs through a shell and checks their output and exit
// status. For the first group, parse gives each call fresh settings and answers environment
// lookups from a map supplied by the test. The second group merges the child's stderr into its
// stdout and reads the pipe to its end before taking the exit status.
struct Parsed {
    app::ParseResult result;
    app::AppSettings settings;
};

// The parser returns its result but fills the settings through a reference, so both are handed
// back in one value. With no env argument every lookup comes back empty-handed.
Parsed parse(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    Parsed p;
    p.result = app::ParseCommandLine(
        args, p.settings,
        [&env](const char* k) -> const char* {
            auto it = env.find(k);
            // Null marks an unset variable, as getenv does, which keeps it apart from one set to
            // an empty string. The pointer stays valid because the map is not changed while the
            // parser runs.
            return it == env.end() ? nullptr : it->second.c_str();
        },
        [](const std::string& text, std::string& why) {
            // The instruction is decoded only to be checked: the object is dropped, and the
            // reader's verdict and reason go back to the parser.
            LumoraSpace::DataAppStart instruction;
            return LumoraSpace::ReadAppStart(text, instruction, why);
        });
    return p;
}

TEST(CommandLine, FlagsFillTheSettings) {
    // Values are given in both forms here, joined by an equals sign ("--server-url=...") and as a
    // separate argument ("--frames", "120"). The CA file comes from the source tree because the
    // parser refuses a path it cannot read.
    auto p = parse({"--headless", "--frames", "120", "--server-url=https://127.0.0.1:8443/", "--edition", "test",
                    "--token", "t-1", "--scan-dir", "/a", "--scan-dir", "/b", "--ca-file", VYR_SOURCE_DIR "/README.md",
                    "--log"});
    ASSERT_TRUE(p.result.ok) << p.result.error;
    EXPECT_TRUE(p.result.options.headless);
    EXPECT_EQ(p.result.options.frames, 120);
    EXPECT_EQ(p.settings.serverUrlOverride, "https://127.0.0.1:8443/");
    EXPECT_EQ(p.settings.edition, app::Edition::Test);
    EXPECT_EQ(p.settings.devToken, "t-1");
    // A repeated --scan-dir adds to the list in the order given; it does not replace the earlier
    // folder.
    EXPECT_EQ(p.settings.scanDirs, (std::vector<std::string>{"/a", "/b"}));
    EXPECT_EQ(p.settings.caFile, VYR_SOURCE_DIR "/README.md");
    EXPECT_TRUE(p.settings.logEnabled);
}

TEST(CommandLine, EnvironmentAppliesUnlessTheFlagIsGiven) {
    // The edition is given twice, overseas by variable and china by flag, so the flag has to win.
    // The other three variables have no flag beside them and take effect.
    auto p = parse({"--edition", "china"}, {{"VYR_EDITION", "overseas"},
                                            {"VYR_TOKEN", "env-token"},
                                            {"VYR_SCAN_DIR", "/x:/y"},
                                            {"VYR_HEADLESS", "1"}});
    ASSERT_TRUE(p.result.ok);
    EXPECT_EQ(p.settings.edition, app::Edition::China);
    EXPECT_EQ(p.settings.devToken, "env-token");
    // One variable can carry several folders, split at the colon: "/x:/y" becomes two entries.
    EXPECT_EQ(p.settings.scanDirs, (std::vector<std::string>{"/x", "/y"}));
    EXPECT_TRUE(p.result.options.headless);
}

// One command line that must be refused. The name becomes part of the test's name, so gtest needs
// it unique and made of letters, digits or underscores. The fragment is just a piece of the
// expected error, which leaves the rest of the wording free to change.
struct BadCase {
    const char* name;
    std::vector<std::string> args;
    const char* fragment;
};

class CommandLineBad : public ::testing::TestWithParam<BadCase> {};

TEST_P(CommandLineBad, IsRefusedWithAReason) {
    auto p = parse(GetParam().args);
    EXPECT_FALSE(p.result.ok);
    EXPECT_NE(p.result.error.find(GetParam().fragment), std::string::npos) << p.result.error;
}

// Every case runs as a test of its own, named by the lambda at the end. "China" is refused
// although "china" is an edition, so the value is case-sensitive. For --ca-file and for a file to
// play alike, a missing path and a folder are both errors.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineBad,
    ::testing::Values(
        BadCase{"unknown", {"--nope"}, "unknown option"}, BadCase{"missingValue", {"--frames"}, "needs a value"},
        BadCase{"negativeFrames", {"--frames", "-3"}, "whole number"},
        BadCase{"urlWithoutSlash", {"--server-url", "https://h"}, "end with"},
        BadCase{"edition", {"--edition", "China"}, "china, overseas or test"},
        BadCase{"instructionNotJson", {"--start-instruction", "{action:80"}, "--start-instruction is not"},
        BadCase{"instructionNotObject", {"--start-instruction", "[80]"}, "expected a JSON object"},
        BadCase{"caFileMissing", {"--ca-file", "/nonexistent/ca.pem"}, "--ca-file cannot read \"/nonexistent/ca.pem\""},
        BadCase{"caFileFolder", {"--ca-file", "/tmp"}, "--ca-file cannot read"},
        BadCase{"fileMissing", {"/nonexistent/clip.mp4"}, "cannot play \"/nonexistent/clip.mp4\": no such file"},
        BadCase{"fileIsFolder", {"/tmp"}, "not a file"},
        BadCase{"fileAndInstruction",
                {VYR_SOURCE_DIR "/README.md", "--start-instruction", "{}"},
                "cannot be given together"}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain argument is a file to play: it becomes a start instruction with action 80 and the path
// inside, its parent folder becomes the scan list, and the path itself goes to playFiles.
TEST(CommandLine, FilesOpenTheLocalPlayerWithTheFirstAndListItsFolder) {
    const std::string file = VYR_SOURCE_DIR "/README.md";  // any readable file; its content is the player's business
    // The file may stand before the flags or after a "--" separator, and both forms must give the
    // same settings.
    for (auto args :
         {std::vector<std::string>{file, "--headless"}, std::vector<std::string>{"--headless", "--", file}}) {
        auto p = parse(args);
        ASSERT_TRUE(p.result.ok) << p.result.error;
        EXPECT_TRUE(p.result.options.headless);
        EXPECT_EQ(p.result.options.files, std::vector<std::string>{file});
        // Compared as text, so the order of the keys and the absence of spaces count.
        EXPECT_EQ(p.settings.startInstruction,
                  R"({"action":80,"locationVideoData":{"locationVideoPath":")" + file + R"(","type":1}})");
        EXPECT_EQ(p.settings.scanDirs, std::vector<std::string>{VYR_SOURCE_DIR});
        EXPECT_EQ(p.settings.playFiles, std::vector<std::string>{file});
    }
    auto folders = parse({file, "--scan-dir", "/videos"});
    ASSERT_TRUE(folders.result.ok);
    EXPECT_EQ(folders.settings.scanDirs, std::vector<std::string>{"/videos"}) << "given folders stay";
}

// A name the start instruction cannot carry is refused with the reason,
// not a crash (Latin-1 names from another system, a NUL from a script).
TEST(CommandLine, AFileNameThatIsNotTextIsRefused) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vyr-cmdline-names";
    std::filesystem::create_directories(dir);
    // The single byte e9 is an accented e in Latin-1. In UTF-8 it would open a longer sequence,
    // and the space after it cannot continue one, so the name is not valid text.
    const std::string latin1 = (dir / "caf\xe9 au lait.mp4").string();
    // The file is really created, so that the refusal cannot be put down to a missing file.
    std::ofstream(latin1) << "x";
    auto p = parse({latin1});
    EXPECT_FALSE(p.result.ok);
    // The unreadable byte is shown as "?", so the message itself stays valid text.
    EXPECT_NE(p.result.error.find("caf? au lait.mp4\": its path is not UTF-8 text"), std::string::npos)
        << p.result.error;
    // The same letter in UTF-8 is the two bytes c3 a9. It passes, so the refusal above is about
    // the encoding and not about accents.
    const std::string fine = (dir / "caf\xc3\xa9.mp4").string();
    std::ofstream(fine) << "x";
    EXPECT_TRUE(parse({fine}).result.ok);
    // Cut at the NUL, this would be the path of an existing file. Building it as a std::string
    // keeps the NUL and the x behind it, so the parser gets the whole name to judge.
    auto nul = parse({std::string(VYR_SOURCE_DIR "/README.md") + std::string(1, '\0') + "x"});
    EXPECT_FALSE(nul.result.ok);
    EXPECT_NE(nul.result.error.find("its name holds a NUL byte"), std::string::npos) << nul.result.error;
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, ShortHelpAndFullscreen) {
    auto p = parse({"-h"});
    ASSERT_TRUE(p.result.ok);
    EXPECT_TRUE(p.result.options.help);
    auto f = parse({"--fullscreen"});
    ASSERT_TRUE(f.result.ok);
    EXPECT_TRUE(f.result.options.fullscreen);
    EXPECT_TRUE(parse({}, {{"VYR_FULLSCREEN", "1"}}).result.options.fullscreen);
    auto good = parse({"--start-instruction", R"({"action":70,"searchKeyword":"hotpot"})"});
    ASSERT_TRUE(good.result.ok) << good.result.error;
    // The instruction is kept exactly as typed, not written anew from the decoded object.
    EXPECT_EQ(good.settings.startInstruction, R"({"action":70,"searchKeyword":"hotpot"})");
}

TEST(CommandLine, HelpListsEveryFlagWithItsVariable) {
    std::string usage = app::UsageText();
    for (const char* s : {"--server-url", "VYR_SERVER_URL", "--ca-file", "VYR_CA_FILE", "--log", "VYR_LOG",
                          "--start-instruction", "--scan-dir", "--frames"})
        EXPECT_NE(usage.find(s), std::string::npos) << s;
}

// Runs the program through a shell, so the caller has to quote args as a shell expects. If the
// pipe cannot be opened, status is left alone, which is why callers set it to -1 first: that value
// cannot pass for an exit code.
std::string run(const std::string& args, int& status) {
    std::string cmd = std::string(VYR_BINARY_DIR) + "/bin/vyrspace " + args + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    std::string out;
    if (!pipe) return out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    // The output has been read to its end by now. pclose waits for the child, and a child still
    // writing into a full pipe would keep it waiting. WEXITSTATUS then takes the exit code out of
    // the wait status.
    status = WEXITSTATUS(pclose(pipe));
    return out;
}

// Start-up mistakes end the program before it runs, with exit status 2 and
// one line that names the flag; only a misspelt option shows the usage.
TEST(Program, StartUpMistakesExitTwoNamingTheFlag) {
    struct Case {
        const char* args;
        const char* says;
        bool usage;
    };
    for (const Case& c :
         {Case{"--headless --start-instruction '{\"action\":'", "--start-instruction is not", false},
          Case{"--headless --ca-file /nonexistent/ca.pem", "--ca-file cannot read", false},
          Case{"--headless /nonexistent/clip.mp4", "cannot play", false}, Case{"--headles", "unknown option", true}}) {
        int status = -1;
        std::string out = run(c.args, status);
        EXPECT_EQ(status, 2) << c.args << "\n" << out;
        // rfind with position 0 can match only at the very start, so this asks whether the output
        // begins with the text.
        EXPECT_EQ(out.rfind("vyrspace: ", 0), 0u) << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
        EXPECT_EQ(out.find("Usage:") != std::string::npos, c.usage) << out;
    }
    int status = -1;
    std::string help = run("-h", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(help.rfind("Usage: vyrspace [options] [FILE...]", 0), 0u) << help;
}

// The other programs and the run script answer --help and --version at once, with exit 0.
TEST(Program, ToolsAnswerHelpAndVersion) {
    struct Case {
        std::string command, starts;
    };
    const std::string bin = std::string(VYR_BINARY_DIR) + "/bin/";
    for (const Case& c : {Case{bin + "vyr-device --help", "usage: vyr-device SOCKET"},
                          Case{bin + "vyr-device --version", std::string("vyr-device ") + VYR_VERSION},
                          Case{bin + "vyr-content-sim --version", std::string("vyr-content-sim ") + VYR_VERSION},
                          Case{std::string(VYR_SOURCE_DIR) + "/run.sh --help", "Usage: ./run.sh"}}) {
        FILE* pipe = popen((c.command + " 2>&1").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
        EXPECT_EQ(WEXITSTATUS(pclose(pipe)), 0) << c.command << "\n" << out;
        EXPECT_EQ(out.rfind(c.starts, 0), 0u) << c.command << "\n" << out;
    }
}

// The program itself: starts headless, writes the start-up lines, exits 0.
TEST(Program, HeadlessRunWritesTheStartUpLinesAndExitsZero) {
    // Nothing here tells the program to quit: the read loop below ends once the program closes its
    // output, so the run has to finish by itself with --frames 120.
    std::string cmd = std::string(VYR_BINARY_DIR) + "/bin/vyrspace --headless --frames 120 --edition overseas 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    int status = pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    // Offsets in the output serve as times, so a smaller one means an earlier line. The npos
    // checks have to come before the comparisons: npos is the largest size_t, and with the last
    // line missing "edition < done" would still hold.
    size_t version = out.find("[info] VyrSpaceConfig==>Lumora视频 版本号");
    size_t edition = out.find("[info] VyrSpaceConfig==>初始化Lumora视频版本类型：【overSeas】");
    size_t done = out.find("[info] VyrSpaceConfig==>初始化成功！");
    ASSERT_NE(version, std::string::npos) << out;
    ASSERT_NE(edition, std::string::npos) << out;
    ASSERT_NE(done, std::string::npos) << out;
    EXPECT_LT(version, edition);
    EXPECT_LT(edition, done);
}

}  // namespace
