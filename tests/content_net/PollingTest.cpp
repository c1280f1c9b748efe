// The running program polls the logged-in user: a request at start, then
// every 10 seconds while the token is accepted and every 5 while it is not.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "support/SimProcess.h"
#include "support/TestFiles.h"

extern char** environ;

namespace {

using vyrtest::ReadWholeFile;

using vyrtest::kDevToken;
constexpr const char* kUnknownToken = "00000000-1111-2222-3333-444444444444";

struct Program {
    pid_t pid = -1;
    std::string stderrFile;
};

Program StartProgram(const vyrtest::SimProcess& sim, const std::string& token) {
    Program p;
    char name[] = "/tmp/vyr-poll-stderr-XXXXXX";
    int fd = mkstemp(name);
    p.stderrFile = name;
    std::vector<std::string> args = {std::string(VYR_BINARY_DIR) + "/bin/vyrspace",
                                     "--headless",
                                     "--frames",
                                     "900",
                                     "--server-url",
                                     sim.url(),
                                     "--ca-file",
                                     sim.caFile(),
                                     "--token",
                                     token};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The whole program's sanitizer findings in the GL driver are not this
    // test's business: no leak check (the driver keeps an allocation) and the
    // software rasterizer's own races suppressed.
    static const std::string tsanSuppressions = [] {
        std::string path = std::string(::testing::TempDir()) + "/vyr-poll-tsan.supp";
        std::ofstream(path) << "race:swrast_dri.so\nmutex:swrast_dri.so\n";
        return path;
    }();
    std::vector<std::string> env;
    std::string asan, tsan;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (v.rfind("ASAN_OPTIONS=", 0) == 0) asan = v.substr(13);
        else if (v.rfind("TSAN_OPTIONS=", 0) == 0) tsan = v.substr(13);
        else env.push_back(v);
    }
    env.push_back("ASAN_OPTIONS=" + asan + (asan.empty() ? "" : ":") + "detect_leaks=0");
    env.push_back("TSAN_OPTIONS=" + tsan + (tsan.empty() ? "" : ":") + "suppressions=" + tsanSuppressions);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, STDERR_FILENO);
    if (posix_spawn(&p.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) p.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fd);
    return p;
}

// Waits for the program's exit within the watchdog; kills it otherwise.
int Finish(Program& p, std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(p.pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(p.pid, SIGKILL);
            waitpid(p.pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<double> PollTimes(const vyrtest::SimProcess& sim, const std::string& token) {
    std::vector<double> times;
    for (const auto& r : sim.records())
        if (r.target == "/api/uc/v3/GetUserInfo" && r.header("access_token") == token) times.push_back(r.time);
    return times;
}

TEST(UserPolling, FollowsTheLoginStateInARunningProgram) {
    vyrtest::SimProcess sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    Program known = StartProgram(sim, kDevToken);
    Program unknown = StartProgram(sim, kUnknownToken);
    ASSERT_GT(known.pid, 0);
    ASSERT_GT(unknown.pid, 0);
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Finish(known, std::chrono::seconds(90)), 0);
    EXPECT_EQ(Finish(unknown, std::chrono::seconds(90)), 0);
    // 900 frames at 60 per second last about 15 s, longer on a loaded
    // machine; the schedule is counted against the time the programs ran.
    // The second logged-in poll comes 10 s after the first reply, so a slow
    // first reply (the first TLS handshake on a busy machine) still leaves
    // it about 5 s; at 700 frames that margin was 1.6 s.
    double ran = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    struct Expect {
        const char* name;
        std::string token;
        double pause;
    };
    for (const Expect& e : {Expect{"logged in", kDevToken, 10.0}, Expect{"not logged in", kUnknownToken, 5.0}}) {
        SCOPED_TRACE(e.name);
        std::vector<double> t = PollTimes(sim, e.token);
        // One at start, then one per pause for as long as the program ran.
        size_t most = 1 + size_t(ran / e.pause);
        ASSERT_GE(t.size(), 2u);
        ASSERT_LE(t.size(), most);
        for (size_t i = 1; i < t.size(); ++i) {
            // Arrival times at the service: a request that took longer to
            // get there than the next one shortens the gap (a TLS handshake on
            // a loaded machine takes tenths of a second), never by a whole second.
            EXPECT_GE(t[i] - t[i - 1], e.pause - 1.0);
            // Game time drives the waits; frames longer than the 1/3 s cap
            // on a loaded machine stretch them in real time, so no upper bound.
        }
    }
    EXPECT_GT(PollTimes(sim, kUnknownToken).size(), PollTimes(sim, kDevToken).size())
        << "logged out polls more often than logged in";
    for (Program* p : {&known, &unknown}) {
        std::string err = ReadWholeFile(p->stderrFile);
        EXPECT_EQ(err.find(kDevToken), std::string::npos) << "token in the log";
        EXPECT_EQ(err.find(kUnknownToken), std::string::npos) << "token in the log";
        EXPECT_NE(err.find("通过Token获取用户信息"), std::string::npos) << err;
        std::remove(p->stderrFile.c_str());
    }
}

}  // namespace
