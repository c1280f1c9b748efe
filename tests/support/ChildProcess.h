#pragma once
// A helper program run by a test (a loopback server, say), with its standard
// output read line by line. Killed and reaped when the object goes.
#include <sys/types.h>

#include <deque>
#include <string>
#include <vector>

namespace vyrtest {

// A started program and the read end of the pipe on its standard output.
struct SpawnedChild {
    pid_t pid = -1;
    int outFd = -1;
};
enum class ChildStderr { Inherit, IntoPipe };
// Starts argv (looked up on PATH unless it holds a slash), extra environment
// entries as NAME=VALUE; {-1, -1} when it could not start.
SpawnedChild SpawnWithPipe(std::vector<std::string> argv, ChildStderr stderrTo, std::vector<std::string> env = {});

class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::string> argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // The next line of output, waiting at most timeoutMs; "" on timeout or end.
    std::string readLine(int timeoutMs = 5000);
    // Every line that arrives until the output stays quiet for quietMs.
    std::vector<std::string> drainLines(int quietMs = 300);

    // "python3 tests/<relative>" with the source tree's path filled in.
    static std::vector<std::string> pythonScript(const std::string& relative, std::vector<std::string> args = {});

private:
    bool fill(int timeoutMs);

    pid_t pid_ = -1;
    int fd_ = -1;
    std::string partial_;
    std::deque<std::string> lines_;
};

// For servers that print "PORT <n>" first; 0 if they did not.
int readPortLine(ChildProcess& child);

}  // namespace vyrtest
