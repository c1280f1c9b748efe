#pragma once
// The simulated device's control channel: a UNIX socket, one JSON object per
// line in each direction. Each driver gets the recent report lines, then
// every new one; its own requests are answered to it alone.
//
// Only processes of the same user may connect (socket mode 0600 and a peer
// check). A line longer than kMaxLine is refused whole. A driver that reads
// too slowly is disconnected rather than let the application wait.
//
// Threading: one thread serves the socket and runs the handler; broadcast()
// may be called from any thread.
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace vyrsim {

class ControlChannel {
public:
    using Handler = std::function<std::string(const std::string& line)>;

    static constexpr std::size_t kMaxLine = 64 * 1024;
    static constexpr std::size_t kHistory = 4096;
    static constexpr std::size_t kMaxPending = 8 * 1024 * 1024;

    ControlChannel() = default;
    ~ControlChannel();
    ControlChannel(const ControlChannel&) = delete;
    ControlChannel& operator=(const ControlChannel&) = delete;

    // Binds and starts serving; false with a message when the path is taken
    // (a live socket, or anything that is not a socket) or cannot be bound.
    bool start(const std::string& path, Handler handler, std::string& error);
    void stop();
    void broadcast(std::string line);

private:
    void serve();
    void wake();

    std::string path_;
    Handler handler_;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> serving_{false};  // broadcast() may wake the thread

    std::mutex mutex_;
    std::deque<std::string> history_;  // guarded
    std::deque<std::string> outbox_;   // guarded: lines not yet given to the drivers
};

}  // namespace vyrsim
