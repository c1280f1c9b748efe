// The whole program stopped by a signal while its feed plays: the frame loop
// ends, the teardown runs, status 0, in every mode.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "stress/ProgramRun.h"
#include "support/SimProcess.h"
#include "support/Watchdog.h"

namespace vyrtest {
namespace {

using namespace std::chrono_literals;

enum class Mode { NullRenderer, OffscreenGl, Window };

// The name becomes the last part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct StopCase {
    const char* name;
    int signal;
    Mode mode;
};

class ProgramStop : public ::testing::TestWithParam<StopCase> {
protected:
    static inline SimProcess* sim = nullptr;
    static void SetUpTestSuite() {
        // One service is started for the whole suite, so a case cannot count on finding it fresh.
        if (!sim) sim = new SimProcess();
    }
    static void TearDownTestSuite() {
        delete sim;
        sim = nullptr;
    }
};

// An X server of its own for the windowed case.
class Xvfb {
public:
    // The number comes from the process id and lies between 90 and 589, which keeps test processes
    // running side by side mostly apart: pid 1234 gives display :324.
    Xvfb() : display_(":" + std::to_string(90 + getpid() % 500)) {
        server_ = std::make_unique<ProgramRun>(std::vector<std::string>{"/usr/bin/Xvfb", display_, "-nolisten", "tcp",
                                                                        "-screen", "0", "1280x720x24"});
        std::string sock = "/tmp/.X11-unix/X" + display_.substr(1);
        // Waits up to 100 times 50 ms, about 5 s, for the server's socket, since no client can
        // connect before it exists.
        for (int i = 0; i < 100 && !std::filesystem::exists(sock); ++i) usleep(50000);
        ready_ = std::filesystem::exists(sock);
    }
    bool ready() const { return ready_; }
    const std::string& display() const { return display_; }

private:
    std::string display_;
    std::unique_ptr<ProgramRun> server_;
    bool ready_ = false;
};

TEST_P(ProgramStop, EndsCleanlyWithStatusZeroWhileTheFeedPlays) {
    ASSERT_TRUE(sim && sim->running()) << (sim ? sim->error() : "no service");
    const StopCase& c = GetParam();
    // Declared before run and so destroyed after it: the X server outlives the program drawing on
    // it.
    std::unique_ptr<Xvfb> x;
    std::vector<std::string> env = {"SDL_AUDIODRIVER=dummy"};
    std::vector<std::string> args = {VyrspacePath(), "--server-url",        sim->url(),       "--ca-file",
                                     sim->caFile(),  "--start-instruction", "{\"action\":0}", "--log"};
    std::string shot = std::filesystem::temp_directory_path() / ("vyr-stop-" + std::to_string(getpid()) + ".png");
    if (c.mode == Mode::Window) {
        if (access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "no Xvfb";
        x = std::make_unique<Xvfb>();
        ASSERT_TRUE(x->ready());
        env.push_back("DISPLAY=" + x->display());
    } else {
        args.push_back("--headless");
        if (c.mode == Mode::OffscreenGl) args.insert(args.end(), {"--screenshot", shot});
    }
    Watchdog dog(90s, "starting the feed");
    ProgramRun run(args, env);
    ASSERT_TRUE(run.waitForLine(kPlaying, 60s)) << run.output();

    dog.stage("stopping on the signal");
    run.signal(c.signal);
    int status = run.wait(30s);
    // A wait that timed out keeps the pid, so the stacks of the live process can still be read;
    // the destructor of run kills it later.
    if (status < 0) ADD_FAILURE() << "no end 30 s after the signal; stacks:\n" << Watchdog::backtrace(run.pid());
    // A program that merely died of the signal would give 143 for SIGTERM or 130 for SIGINT, so 0
    // needs an orderly exit. The message shows the last 3000 bytes of output.
    EXPECT_EQ(status, 0) << run.output().substr(run.output().size() > 3000 ? run.output().size() - 3000 : 0);
    EXPECT_NE(run.output().find(c.signal == SIGINT ? "vyrspace==>stopping on SIGINT"
                                                   : "vyrspace==>stopping on SIGTERM"),
              std::string::npos);
    std::filesystem::remove(shot);
}

// SIGTERM is tried in all three modes, SIGINT with the null renderer and in the window.
INSTANTIATE_TEST_SUITE_P(Signals, ProgramStop,
                         ::testing::Values(StopCase{"SigtermNullRenderer", SIGTERM, Mode::NullRenderer},
                                           StopCase{"SigintNullRenderer", SIGINT, Mode::NullRenderer},
                                           StopCase{"SigtermOffscreenGl", SIGTERM, Mode::OffscreenGl},
                                           StopCase{"SigintWindow", SIGINT, Mode::Window},
                                           StopCase{"SigtermWindow", SIGTERM, Mode::Window}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vyrtest
