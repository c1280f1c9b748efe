// The feed opened in 50 fresh processes, two at a time: each reaches the
// feed's first video and stops on SIGTERM with status 0; a run that hangs
// is reported with its stacks.
#include <gtest/gtest.h>

#include <signal.h>

#include "stress/ProgramRun.h"
#include "support/SimProcess.h"
#include "support/Watchdog.h"

namespace vyrtest {
namespace {

using namespace std::chrono_literals;

// Starts the processes in pairs and then checks each pair in order, so the second one opens its
// feed while the first is still being waited for.
TEST(FeedProcesses, FiftyFreshProcessesOpenTheFeedAndStop) {
    SimProcess sim;
    ASSERT_TRUE(sim.running()) << sim.error();
    const std::vector<std::string> args = {VyrspacePath(), "--headless", "--server-url",        sim.url(),
                                           "--ca-file",    sim.caFile(), "--start-instruction", "{\"action\":0}",
                                           "--log"};
    constexpr int kRuns = 50, kAtOnce = 2;
    // Longer than either wait below (40 s and 30 s), so that a slow run can be reported by its own
    // check with its output.
    Watchdog dog(60s, "starting");
    int failures = 0;
    // The count is looked at only between pairs: with two failures so far another pair still
    // starts, so the test can end with four.
    for (int i = 0; i < kRuns && failures < 3; i += kAtOnce) {
        std::vector<std::unique_ptr<ProgramRun>> runs;
        for (int j = 0; j < kAtOnce; ++j)
            runs.push_back(std::make_unique<ProgramRun>(args, std::vector<std::string>{"SDL_AUDIODRIVER=dummy"}));
        for (int j = 0; j < kAtOnce; ++j) {
            ProgramRun& r = *runs[j];
            std::string which = "run " + std::to_string(i + j + 1);
            dog.stage(which + ": opening the feed");
            if (!r.waitForLine(kPlaying, 40s)) {
                ++failures;
                // The stacks have to be fetched while the process still exists, so before runs
                // goes out of scope.
                ADD_FAILURE() << which << " did not reach the feed; stacks:\n"
                              << Watchdog::backtrace(r.pid()) << "\noutput:\n"
                              << r.output();
                // A run that never got to the feed is not asked to stop, and so counts as one
                // failure, not two.
                continue;
            }
            dog.stage(which + ": stopping");
            r.signal(SIGTERM);
            int status = r.wait(30s);
            // Stopping on SIGTERM must give status 0; stacks are added only for a negative status.
            if (status != 0) {
                ++failures;
                ADD_FAILURE() << which << " ended with " << status << " on SIGTERM"
                              << (status < 0 ? "; stacks:\n" + Watchdog::backtrace(r.pid()) : "") << "\noutput:\n"
                              << r.output();
            }
        }
    }
    std::printf("feed processes: %d runs, %d failed\n", kRuns, failures);
}

}  // namespace
}  // namespace vyrtest
