#pragma once
// The simulated device's control channel: a UNIX socket, one JSON object per
// line in each direction. Each driver gets the recent report lines, then
// every new one; its own requests are answered to it alone.
//
// Only processes of the same user may connect (socket mode 0600 and a peer
// check). A line longer than kMaxLine is refused whole. A driver that reads
// too slowly is disconnected rather than let the application wait.
//
// When accept fails for want of descriptors or memory the waiting driver
// stays queued and the socket stays readable: the channel then stops
// accepting for a while (50 ms, doubling up to 2 s) and logs the failure once
// until a driver is accepted again.
//
// Threading: one thread serves the socket and runs the handler (and the
// accept function); broadcast() may be called from any thread.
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
    // accept4 on the listening socket (non-blocking, close-on-exec) unless a
    // test puts a failing one in its place; -1 with errno set on failure.
    using AcceptFn = std::function<int(int listenFd)>;
    static int acceptDriver(int listenFd);

    static constexpr std::size_t kMaxLine = std::size_t{64} * 1024;
    static constexpr std::size_t kHistory = 4096;
    static constexpr std::size_t kMaxPending = std::size_t{8} * 1024 * 1024;

    explicit ControlChannel(AcceptFn accept = acceptDriver) : accept_(std::move(accept)) {}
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
    AcceptFn accept_;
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
