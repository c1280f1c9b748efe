/*
 * A background thread sleeps until the deadline and aborts the process if the deadline passes
 * first. stage() and the destructor change the shared state under the mutex, then wake the thread
 * to look at it again.
 */
#include "support/Watchdog.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace vyrtest {

Watchdog::Watchdog(std::chrono::milliseconds bound, std::string stage)
    : bound_(bound), stage_(std::move(stage)), deadline_(std::chrono::steady_clock::now() + bound) {
    thread_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        while (!done_) {
            // stage() can move the deadline just as the old wait times out, so the clock is
            // compared with the current deadline before aborting.
            if (wake_.wait_until(lock, deadline_) == std::cv_status::timeout && !done_ &&
                std::chrono::steady_clock::now() >= deadline_) {
                std::fprintf(stderr, "watchdog: \"%s\" did not finish within %lld ms; stacks:\n%s", stage_.c_str(),
                             (long long)bound_.count(), backtrace(getpid()).c_str());
                std::fflush(stderr);
                std::abort();
            }
        }
    });
}

Watchdog::~Watchdog() {
    {
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    // The thread must be joined after the lock is released, since it needs the mutex to wake and
    // see done_.
    wake_.notify_all();
    thread_.join();
}

void Watchdog::stage(std::string name) {
    std::lock_guard lock(mutex_);
    stage_ = std::move(name);
    deadline_ = std::chrono::steady_clock::now() + bound_;
    wake_.notify_all();
}

std::string Watchdog::backtrace(int pid) {
    // The time limit keeps a stuck gdb from blocking the report, and 2>&1 puts gdb's own errors
    // into it.
    std::string cmd = "timeout 60 gdb -batch -p " + std::to_string(pid) + " -ex 'thread apply all bt' 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        std::array<char, 4096> buf;
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
        pclose(p);
    }
    return out.empty() ? "(gdb gave nothing)\n" : out;
}

}  // namespace vyrtest
