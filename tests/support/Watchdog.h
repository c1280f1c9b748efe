#pragma once
// Bounds a stretch of a test that must not hang: if the watchdog is still
// armed `bound` after it was made (or last re-armed), it prints the stage
// named last, the stacks of every thread of this process (gdb), and aborts.
// Re-arm it at each stage, so the report says where the run stopped.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace vyrtest {

class Watchdog {
public:
    Watchdog(std::chrono::milliseconds bound, std::string stage);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // A new stage, with a fresh bound.
    void stage(std::string name);

    // The stacks of every thread of process pid, through gdb.
    static std::string backtrace(int pid);

private:
    std::chrono::milliseconds bound_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string stage_;
    std::chrono::steady_clock::time_point deadline_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace vyrtest
