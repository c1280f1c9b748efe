// The command line: flags, their environment variables, and bad values.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "app/CommandLine.h"

namespace {

struct Parsed {
    app::ParseResult result;
    app::AppSettings settings;
};

Parsed parse(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    Parsed p;
    p.result = app::ParseCommandLine(args, p.settings, [&env](const char* k) -> const char* {
        auto it = env.find(k);
        return it == env.end() ? nullptr : it->second.c_str();
    });
    return p;
}

TEST(CommandLine, FlagsFillTheSettings) {
    auto p = parse({"--headless", "--frames", "120", "--server-url=https://127.0.0.1:8443/", "--edition", "test",
                    "--token", "t-1", "--scan-dir", "/a", "--scan-dir", "/b", "--ca-file", "/ca.pem", "--log"});
    ASSERT_TRUE(p.result.ok) << p.result.error;
    EXPECT_TRUE(p.result.options.headless);
    EXPECT_EQ(p.result.options.frames, 120);
    EXPECT_EQ(p.settings.serverUrlOverride, "https://127.0.0.1:8443/");
    EXPECT_EQ(p.settings.edition, app::Edition::Test);
    EXPECT_EQ(p.settings.devToken, "t-1");
    EXPECT_EQ(p.settings.scanDirs, (std::vector<std::string>{"/a", "/b"}));
    EXPECT_EQ(p.settings.caFile, "/ca.pem");
    EXPECT_TRUE(p.settings.logEnabled);
}

TEST(CommandLine, EnvironmentAppliesUnlessTheFlagIsGiven) {
    auto p = parse({"--edition", "china"}, {{"VYR_EDITION", "overseas"}, {"VYR_TOKEN", "env-token"},
                                            {"VYR_SCAN_DIR", "/x:/y"}, {"VYR_HEADLESS", "1"}});
    ASSERT_TRUE(p.result.ok);
    EXPECT_EQ(p.settings.edition, app::Edition::China);
    EXPECT_EQ(p.settings.devToken, "env-token");
    EXPECT_EQ(p.settings.scanDirs, (std::vector<std::string>{"/x", "/y"}));
    EXPECT_TRUE(p.result.options.headless);
}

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

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineBad,
    ::testing::Values(BadCase{"unknown", {"--nope"}, "unknown option"},
                      BadCase{"missingValue", {"--frames"}, "needs a value"},
                      BadCase{"negativeFrames", {"--frames", "-3"}, "whole number"},
                      BadCase{"urlWithoutSlash", {"--server-url", "https://h"}, "end with"},
                      BadCase{"edition", {"--edition", "China"}, "china, overseas or test"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, HelpListsEveryFlagWithItsVariable) {
    std::string usage = app::UsageText();
    for (const char* s : {"--server-url", "VYR_SERVER_URL", "--ca-file", "VYR_CA_FILE", "--log", "VYR_LOG",
                          "--start-instruction", "--scan-dir", "--frames"})
        EXPECT_NE(usage.find(s), std::string::npos) << s;
}

// The program itself: starts headless, writes the start-up lines, exits 0.
TEST(Program, HeadlessRunWritesTheStartUpLinesAndExitsZero) {
    std::string cmd = std::string(VYR_BINARY_DIR) + "/bin/vyrspace --headless --frames 120 --edition overseas 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    int status = pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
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
