/*
 * Holds the target list and the recorded failures in function-local statics, so a Registration
 * running during static initialisation finds the list built, whatever the order of the files. Fail
 * and TakeFailures share one mutex, so a failure is handed over once.
 */
#include "fuzz/FuzzTarget.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "engine/core/Log.h"

namespace vyrfuzz {

namespace {
std::mutex& failureMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::string>& failures() {
    static std::vector<std::string> f;
    return f;
}
}  // namespace

std::vector<Target>& Registry() {
    static std::vector<Target> targets;
    return targets;
}

void Fail(const char* file, int line, std::string_view what) {
    std::string message = std::string(file) + ":" + std::to_string(line) + ": " + std::string(what);
#ifdef VYR_FUZZ_LIBFUZZER
    std::fprintf(stderr, "fuzz check failed: %s\n", message.c_str());
    std::abort();
#else
    std::lock_guard lock(failureMutex());
    failures().push_back(std::move(message));
#endif
}

std::vector<std::string> TakeFailures() {
    std::lock_guard lock(failureMutex());
    return std::exchange(failures(), {});
}

void QuietLog() {
    // The static initialiser adds the sink once per process, however many inputs call this.
    static const int sink = engine::Log::addSink([](const engine::LogLine&) {}, /*silenceStderr=*/true);
    (void)sink;
}

}  // namespace vyrfuzz
