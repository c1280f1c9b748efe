// 200 content requests started at once, beside a reference run of the same
// 200 requests by the curl command line with --parallel, both against the
// substitute service on loopback over TLS:
//   - RequestLayer: 200 IEGetVideosByTypeAndFormat routines started in one
//     frame on an engine whose frames run back to back; done when every
//     callback has run. The client keeps its connections between iterations,
//     as the program does.
//   - CurlParallel: one curl process per iteration with the 200 requests in a
//     config file (--parallel --parallel-max 200), so its time includes the
//     process start and 200 fresh TLS handshakes.
//   - FreshClient: the engine's HTTP client made anew for each iteration, so
//     it too starts without connections.
// The ratio (request layer / curl) is printed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/AppSettings.h"
#include "app/VyrSpaceConfig.h"
#include "content/VyrVideoAPI.h"
#include "engine/core/Engine.h"
#include "engine/core/FramePump.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"

// Starts a local server process once, then times the same batch of 200 content requests through
// engine routines, through a bare HTTP client and through a curl process. Each path takes its base
// URL and CA file from the shared server object. The server's port is learnt from the child's
// output, and a port of zero makes the benchmarks skip. Each benchmark leaves its mean batch time
// in a namespace-level variable, and main reads these after the run to print the ratios. A
// benchmark that never runs leaves its mean at zero, and the ratio that needs it is not printed.
extern char** environ;

namespace {

// Also sets curl's parallel limit and the item counts. The text of the ratio lines in main spells
// out 200 itself, so a change here has to be made there too.
constexpr int kRequests = 200;
constexpr const char* kToken = "3f6c2a1e-8b4d-4c7a-9e2f-5d1b7a0c4e93";

// Adds nothing to Component; it is there so that startRoutine can be called on an object inside
// the engine.
class Runner : public engine::Component {};

// Owns the server process: the constructor starts it and blocks until it reports its port, and the
// destructor stops it. The port stays 0 if any step fails, which is why callers test the port and
// not the pid.
struct Sim {
    pid_t pid = -1;
    int port = 0;
    std::string dataDir = std::string(VYR_BINARY_DIR) + "/bench-data/content-sim";
    std::string ca() const { return dataDir + "/tls/ca.pem"; }
    // Ends in a slash, so callers append their path without a leading one.
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port) + "/"; }

    Sim() {
        std::filesystem::create_directories(dataDir);
        std::vector<std::string> args = {std::string(VYR_BINARY_DIR) + "/bin/vyr-content-sim", "--port", "0",
                                         "--data-dir", dataDir};
        // posix_spawn needs a null-terminated array of mutable char pointers. They point into the
        // strings of args, so args must stay unchanged until the spawn is done.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output becomes the pipe's write end; its standard error stays that
        // of the benchmark.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // posix_spawn returns an error number and may leave pid unspecified on failure, so it is
        // set back to -1 for the checks below and in the destructor.
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent has to drop its own copy of the write end. With it open, read would never see
        // end of file if the child exited early, and the loop below would hang.
        close(out[1]);
        std::string line;
        char c;
        // Ends at the ready line or at end of output; in the second case port keeps its 0.
        while (pid > 0 && read(out[0], &c, 1) == 1) {
            if (c != '\n') {
                line += c;
                continue;
            }
            // The marker is 11 characters long, so "ready port=40123" is parsed from its twelfth
            // character and gives 40123.
            if (auto at = line.find("ready port="); at != std::string::npos) {
                port = std::atoi(line.c_str() + at + 11);
                break;
            }
            line.clear();
        }
        close(out[0]);
    }
    ~Sim() {
        // The guard matters because kill with a pid of -1 would signal every process this user may
        // signal. Waiting afterwards reaps the child.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

// The server starts on the first call and is shared by the benchmarks after that; the static's
// destructor stops it after main returns.
Sim& sim() {
    static Sim s;
    return s;
}

// Form body of request i for curl. It must stay in step with the arguments in RequestLayer and the
// fields in FreshClient. Request 13, for example, has formattype 13 % 4 = 1 and page 13 % 8 + 1 =
// 6. The values repeat after 8 requests, so 200 requests send each of 8 bodies 25 times.
std::string form(int i) {
    return "type=1&formattype=" + std::to_string(i % 4) + "&page=" + std::to_string(i % 8 + 1) + "&pagesize=20";
}

// Seconds for a whole batch, not for a single request.
double requestLayerMean = 0, freshClientMean = 0, curlMean = 0;

// The settings are pointed at the local server before the engine and the configuration object are
// used, and all of this set-up lies outside the timed loop.
void RequestLayer(benchmark::State& state) {
    if (sim().port <= 0) return state.SkipWithError("the substitute service did not start");
    app::AppSettings::Reset();
    app::AppSettings::Current().devToken = "";
    app::AppSettings::Current().serverUrlOverride = sim().url();
    app::AppSettings::Current().caFile = sim().ca();
    engine::LogCapture quiet;
    engine::ManualClock clock;
    engine::Engine engine(clock);
    engine::FramePump pump(engine);
    VyrSpaceConfig::instance();
    Runner* runner = engine.createObject("Runner")->addComponent<Runner>();
    double total = 0;
    long failures = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // The callbacks hold this by reference, so the iteration must not end before they have all
        // run; the tick loop below ensures that by waiting for the full count.
        int done = 0;
        for (int i = 0; i < kRequests; ++i) {
            runner->startRoutine(LumoraSpace::VyrVideoAPI::IEGetVideosByTypeAndFormat(
                kToken, 1, i % 4, i % 8 + 1, 20, [&](int code, const std::optional<std::string>&) {
                    ++done;
                    // Code 1 counts as success; any other code adds one. The sum runs over all
                    // iterations and is checked once after the loop.
                    failures += code != 1;
                }));
        }
        while (done < kRequests) pump.tick(1.0 / 60.0);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (failures) state.SkipWithError("some requests failed");
    requestLayerMean = total / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(RequestLayer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

// The same requests on a fresh client each time: no connection to reuse, as
// for the curl process.
void FreshClient(benchmark::State& state) {
    if (sim().port <= 0) return state.SkipWithError("the substitute service did not start");
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // Built inside the timed part, so setting up the client and its connections counts. It is
        // destroyed after the time has been added to total, so its teardown is not in the printed
        // mean.
        engine::net::HttpClient client;
        // Well above the 200 requests, so this limit does not hold any of them back.
        client.setMaxConnectionsPerHost(1000);
        client.setExtraCaFile(sim().ca());
        std::vector<std::shared_ptr<engine::net::HttpTransfer>> transfers;
        for (int i = 0; i < kRequests; ++i) {
            engine::net::HttpRequest r;
            r.method = "POST";
            r.url = sim().url() + "api/uc/v3/GetVideosByTypeAndFormat";
            r.headers.emplace_back("access_token", kToken);
            r.bodyKind = engine::net::BodyKind::AutoForm;
            r.form = {{"type", "1"},
                      {"formattype", std::to_string(i % 4)},
                      {"page", std::to_string(i % 8 + 1)},
                      {"pagesize", "20"}};
            r.timeoutSeconds = 10;
            transfers.push_back(client.start(std::move(r)));
        }
        // Waits in starting order; a transfer that finished earlier is passed at once, so the loop
        // ends with the slowest. The polling sleep can make the measured end late by roughly 200
        // microseconds.
        for (auto& t : transfers) {
            while (!t->done()) std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (t->response().status != 200) state.SkipWithError("a request failed");
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    freshClientMean = total / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(FreshClient)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

void CurlParallel(benchmark::State& state) {
    if (sim().port <= 0) return state.SkipWithError("the substitute service did not start");
    // The process id keeps the files of two simultaneous runs apart.
    std::string config = std::filesystem::temp_directory_path() / ("vyr-bench-curl-" + std::to_string(getpid()));
    {
        // The enclosing block closes the stream, which flushes the file before curl reads it.
        std::ofstream out(config);
        std::string url = sim().url() + "api/uc/v3/GetVideosByTypeAndFormat";
        // Each request is its own operation ("next"), with its own options.
        for (int i = 0; i < kRequests; ++i) {
            if (i) out << "next\n";
            out << "url = \"" << url << "\"\n"
                << "cacert = \"" << sim().ca() << "\"\n"
                << "header = \"access_token: " << kToken << "\"\n"
                << "data = \"" << form(i) << "\"\n"
                << "output = \"/dev/null\"\n";
        }
    }
    // With --parallel-immediate curl opens new connections straight away and does not wait to see
    // whether a transfer could share an existing one.
    std::vector<std::string> args = {"curl",           "--silent",
                                     "--show-error",   "--fail",
                                     "--parallel",     "--parallel-immediate",
                                     "--parallel-max", std::to_string(kRequests),
                                     "--config",       config};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        pid_t pid = -1;
        if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("curl did not start");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Failures leave the loop with break, not return, so that the config file is still removed
        // below.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("curl reported a failure");
            break;
        }
    }
    std::remove(config.c_str());
    // The lower bound of 1 keeps the divisor from being zero if the loop ended before completing
    // an iteration.
    curlMean = total / double(std::max<int64_t>(1, state.iterations()));
    state.SetItemsProcessed(state.iterations() * kRequests);
}
// Real time is needed here: curl's work is done in another process and would not show in this
// one's CPU time.
BENCHMARK(CurlParallel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

}  // namespace

// Written out in place of BENCHMARK_MAIN because the ratios can only be computed once the
// benchmarks have finished.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Needs both means, so a filtered run prints no ratio and never divides by zero. Means of 0.05
    // s and 0.2 s print 0.25 (50.0 ms vs 200.0 ms).
    if (requestLayerMean > 0 && curlMean > 0)
        std::printf("ratio request layer / curl --parallel (200 requests): %.2f (%.1f ms vs %.1f ms)\n",
                    requestLayerMean / curlMean, requestLayerMean * 1000, curlMean * 1000);
    if (freshClientMean > 0 && curlMean > 0)
        std::printf("ratio fresh client / curl --parallel (200 requests): %.2f (%.1f ms vs %.1f ms)\n",
                    freshClientMean / curlMean, freshClientMean * 1000, curlMean * 1000);
    return 0;
}
