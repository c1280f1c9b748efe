/*
 * Runs a program with its standard output and error merged into one pipe and gathers the text in
 * one growing string. The two bounded waits share a short polled read, so output is taken in only
 * while one of them runs. A pid of -1 means nothing is left to signal or reap.
 */
#include "stress/ProgramRun.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "support/ChildProcess.h"

namespace vyrtest {

std::string VyrspacePath() { return std::string(VYR_BINARY_DIR) + "/bin/vyrspace"; }

ProgramRun::ProgramRun(std::vector<std::string> argv, std::vector<std::string> env) {
    SpawnedChild child = SpawnWithPipe(std::move(argv), ChildStderr::IntoPipe, std::move(env));
    pid_ = child.pid;
    fd_ = child.outFd;
}

ProgramRun::~ProgramRun() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
}

// False covers a quiet interval as well as the end of output; only fd_ turning -1 tells
// waitForLine that no more can come.
bool ProgramRun::readSome(int timeoutMs) {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char buf[8192];
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) {
        close(fd_);
        fd_ = -1;
        return false;
    }
    output_.append(buf, size_t(n));
    return true;
}

bool ProgramRun::waitForLine(const std::string& text, std::chrono::milliseconds bound) {
    auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        size_t at = output_.find(text, scanned_);
        if (at != std::string::npos) {
            // The next search starts behind this match, so waiting twice for one text needs two
            // occurrences.
            scanned_ = at + text.size();
            return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || (!readSome(int(std::min<long long>(left.count(), 200))) && fd_ < 0)) return false;
    }
}

void ProgramRun::signal(int sig) {
    if (pid_ > 0) kill(pid_, sig);
}

int ProgramRun::wait(std::chrono::milliseconds bound) {
    if (pid_ <= 0) return -1;
    auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            // A reaped pid may be reused by the system, so neither signal() nor the destructor may
            // still hold it.
            pid_ = -1;
            while (readSome(0)) {}
            // A child killed by SIGKILL (9) gives 128 + 9 = 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() >= deadline) return -1;
        // Keep the pipe drained, so the child never blocks on its output.
        if (!readSome(50)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace vyrtest
