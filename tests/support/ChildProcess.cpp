/*
 * Starts programs by fork and exec and turns their piped output into lines. Bytes read gather in a
 * buffer until a newline completes them, then move to a queue that both reading methods empty.
 */
#include "support/ChildProcess.h"

#include <signal.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace vyrtest {

SpawnedChild SpawnWithPipe(std::vector<std::string> argv, ChildStderr stderrTo, std::vector<std::string> env) {
    int out[2];
    if (argv.empty() || pipe(out) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        if (stderrTo == ChildStderr::IntoPipe) dup2(out[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        // putenv keeps the pointer instead of copying the text; env stays alive until exec
        // replaces the process.
        for (auto& e : env) putenv(e.data());
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when exec fails: the parent still holds a valid pid, and the failure shows
        // as exit status 127.
        _exit(127);
    }
    // While the parent held this write end open, reading would never meet the end of output.
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return {};
    }
    return {pid, out[0]};
}

ChildProcess::ChildProcess(std::vector<std::string> argv) {
    SpawnedChild child = SpawnWithPipe(std::move(argv), ChildStderr::Inherit);
    pid_ = child.pid;
    fd_ = child.outFd;
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
}

bool ChildProcess::fill(int timeoutMs) {
    if (fd_ < 0) return false;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd_, &set);
    // 1500 ms becomes 1 s and 500000 microseconds.
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    if (select(fd_ + 1, &set, nullptr, nullptr, &tv) <= 0) return false;
    char buf[4096];
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) return false;
    partial_.append(buf, size_t(n));
    // One read may hold several lines or part of one: from "ab\ncd", "ab" is queued and "cd" stays
    // until its newline arrives.
    for (size_t nl; (nl = partial_.find('\n')) != std::string::npos;) {
        lines_.push_back(partial_.substr(0, nl));
        partial_.erase(0, nl + 1);
    }
    return true;
}

std::string ChildProcess::readLine(int timeoutMs) {
    while (lines_.empty())
        if (!fill(timeoutMs)) return "";
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    return line;
}

std::vector<std::string> ChildProcess::drainLines(int quietMs) {
    // Each chunk that arrives starts the quiet period anew; the end of output stops the loop too.
    while (fill(quietMs)) {}
    std::vector<std::string> out(lines_.begin(), lines_.end());
    lines_.clear();
    return out;
}

std::vector<std::string> ChildProcess::pythonScript(const std::string& relative, std::vector<std::string> args) {
    std::vector<std::string> argv{"python3", std::string(VYR_SOURCE_DIR) + "/tests/" + relative};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

int readPortLine(ChildProcess& child) {
    int port = 0;
    // A helper server's start-up (interpreter, TLS set-up) is slow on a loaded machine.
    std::string line = child.readLine(30000);
    if (std::sscanf(line.c_str(), "PORT %d", &port) != 1) return 0;
    return port;
}

}  // namespace vyrtest
