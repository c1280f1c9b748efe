#pragma once
// vyrspace as a child process of a stress test: its standard output and
// error read line by line, signals sent to it, its end awaited with a bound.
#include <sys/types.h>

#include <chrono>
#include <deque>
#include <string>
#include <vector>

namespace vyrtest {

class ProgramRun {
public:
    // argv[0] is the program; extra environment entries as NAME=VALUE.
    explicit ProgramRun(std::vector<std::string> argv, std::vector<std::string> env = {});
    ~ProgramRun();  // kills what is still running
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    pid_t pid() const { return pid_; }
    // Reads output until a line contains text; false at the bound or the end.
    bool waitForLine(const std::string& text, std::chrono::milliseconds bound);
    void signal(int sig);
    // The exit status (or 128 + signal when killed), or -1 if still running
    // after the bound.
    int wait(std::chrono::milliseconds bound);
    // Everything read so far.
    const std::string& output() const { return output_; }

private:
    bool readSome(int timeoutMs);

    pid_t pid_ = -1;
    int fd_ = -1;
    std::string output_;
    size_t scanned_ = 0;
};

std::string VyrspacePath();

// The feed's centre player plays (the state passback line, logged with --log).
inline constexpr const char* kPlaying = "单独按键状态回传 播放状态:play";

}  // namespace vyrtest
