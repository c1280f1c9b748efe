/*
 * Serves a line-based control channel on a Unix socket, with one thread polling all drivers.
 * Commands read from a driver go to the handler, and its replies join that driver's output buffer.
 * Other threads call broadcast, which queues a line under the mutex and wakes the poll through a
 * pipe; the serving thread then copies it to the history and to each driver. A new driver first
 * receives the history. stop sets a flag, wakes the thread, joins it, and only then closes the
 * descriptors.
 */
#include "sim/device/ControlChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <list>
#include <vector>

#include "engine/core/Log.h"

namespace vyrsim {

namespace {

// One connected driver, touched only by the serving thread. in holds bytes not yet ended by a
// newline, out holds bytes the socket has not yet taken.
struct Client {
    int fd = -1;
    std::string in;
    std::string out;
    bool discarding = false;  // inside an over-long line
};

bool setNonBlocking(int fd) {
    int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Asks the kernel who is at the other end, which does not depend on the socket file's mode. A
// failed query counts as a stranger.
bool peerIsSameUser(int fd) {
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == geteuid();
}

// A path already in use: only a dead socket of ours may be replaced.
bool clearStale(const std::string& path, std::string& error) {
    // lstat looks at a symbolic link itself, so a link is refused as not being a socket. If the
    // lookup fails the path is taken as free, and bind reports any real trouble.
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return true;
    if (!S_ISSOCK(st.st_mode)) {
        error = path + " exists and is not a socket";
        return false;
    }
    int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    // A connection succeeds only if some process is listening. The file of a dead one remains, and
    // bind would fail on it, hence the unlink below.
    bool live = connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(probe);
    if (live) {
        error = path + " is served by another running device";
        return false;
    }
    unlink(path.c_str());
    return true;
}

const std::string kTooLong = "{\"op\":\"error\",\"error\":\"line longer than " +
                             std::to_string(ControlChannel::kMaxLine) + " bytes\"}";

}  // namespace

ControlChannel::~ControlChannel() { stop(); }

int ControlChannel::acceptDriver(int listenFd) {
    return accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
}

bool ControlChannel::start(const std::string& path, Handler handler, std::string& error) {
    sockaddr_un addr{};
    // The path needs room for its closing zero: Linux has 108 bytes here, so 107 is the longest.
    if (path.empty() || path.size() >= sizeof addr.sun_path) {
        error = "socket path must be 1.." + std::to_string(sizeof addr.sun_path - 1) + " bytes";
        return false;
    }
    if (!clearStale(path, error)) return false;
    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    mode_t old = umask(0177);  // 0600 from the start: no window where others may connect
    int bound = bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // The umask belongs to the whole process, so the old one is put back right after bind.
    umask(old);
    if (bound != 0 || listen(listenFd_, 8) != 0 || !setNonBlocking(listenFd_) ||
        pipe2(wakeFds_, O_CLOEXEC | O_NONBLOCK) != 0) {
        // The message is made before the cleanup, whose calls may change errno. The socket file is
        // removed only if bind created it here.
        error = "cannot serve " + path + ": " + std::strerror(errno);
        if (bound == 0) unlink(path.c_str());
        close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    path_ = path;
    handler_ = std::move(handler);
    stopping_ = false;
    thread_ = std::thread([this] { serve(); });
    serving_ = true;
    return true;
}

// Does nothing when no thread was started or it was already stopped. It must not be called from
// the handler, which runs on the thread being joined.
void ControlChannel::stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);  // no broadcast wakes a closed pipe
        serving_ = false;
    }
    stopping_ = true;
    wake();
    thread_.join();
    // Closed only after the join, as the thread polls these descriptors until it ends.
    close(listenFd_);
    close(wakeFds_[0]);
    close(wakeFds_[1]);
    listenFd_ = wakeFds_[0] = wakeFds_[1] = -1;
    unlink(path_.c_str());
}

void ControlChannel::wake() {
    char c = 1;
    [[maybe_unused]] ssize_t n = write(wakeFds_[1], &c, 1);  // a full pipe is already awake
}

// Works before start too: the line waits in outbox_ and reaches the history in the first round of
// serve. It is queued before the wake, so the woken thread finds it.
void ControlChannel::broadcast(std::string line) {
    std::lock_guard lock(mutex_);
    outbox_.push_back(std::move(line));
    if (serving_) wake();
}

void ControlChannel::serve() {
    using Clock = std::chrono::steady_clock;
    constexpr auto kFirstPause = std::chrono::milliseconds(50);
    constexpr auto kLongestPause = std::chrono::milliseconds(2000);
    auto pause = kFirstPause;
    Clock::time_point acceptAgainAt{};
    bool acceptFailing = false;  // logged; quiet until a driver is accepted
    std::list<Client> clients;
    auto drop = [&](std::list<Client>::iterator it) {
        close(it->fd);
        return clients.erase(it);
    };

    while (!stopping_) {
        // New report lines: into the history and every driver's output.
        std::deque<std::string> lines;
        {
            std::lock_guard lock(mutex_);
            // Swapping keeps the lock short; copying to the drivers happens outside it.
            lines.swap(outbox_);
            for (auto& l : lines) {
                history_.push_back(l);
                if (history_.size() > kHistory) history_.pop_front();
            }
        }
        for (auto& l : lines)
            for (auto& c : clients) c.out += l + "\n";

        for (auto it = clients.begin(); it != clients.end();) {
            // Bounds the memory a driver that does not read can tie up.
            if (it->out.size() > kMaxPending) {
                engine::Log::warning("device channel: a driver reads too slowly; disconnected");
                it = drop(it);
            } else {
                ++it;
            }
        }

        const auto now = Clock::now();
        const bool accepting = now >= acceptAgainAt;
        int timeoutMs = 500;
        // The cast cuts off fractions, so 1 is added: with 30.4 ms left the wait is 31 ms, and
        // poll does not wake just before accepting is due.
        if (!accepting)
            timeoutMs = int(std::min<long>(
                timeoutMs, std::chrono::duration_cast<std::chrono::milliseconds>(acceptAgainAt - now).count() + 1));
        std::vector<pollfd> fds;
        // During a pause the listener is not watched for input; a waiting connection would
        // otherwise make poll return at once, over and over.
        fds.push_back({listenFd_, short(accepting ? POLLIN : 0), 0});
        fds.push_back({wakeFds_[0], POLLIN, 0});
        // POLLOUT is asked for only with output pending, since an idle socket is nearly always
        // writable and poll would never sleep.
        for (auto& c : clients) fds.push_back({c.fd, short(POLLIN | (c.out.empty() ? 0 : POLLOUT)), 0});
        // After a signal the loop carries on: revents were set to 0 above, so nothing looks ready
        // by mistake.
        if (poll(fds.data(), fds.size(), timeoutMs) < 0 && errno != EINTR) break;

        if (fds[1].revents & POLLIN) {
            char buf[256];
            // Emptied before the next round takes outbox_, so a line queued from here on either is
            // in that batch or leaves a new byte in the pipe.
            while (read(wakeFds_[0], buf, sizeof buf) > 0) {}
        }
        if (fds[0].revents & POLLIN) {
            // Takes all waiting connections and ends on EAGAIN, which relies on the listening
            // socket being non-blocking.
            for (;;) {
                int fd = accept_(listenFd_);
                if (fd < 0) {
                    int err = errno;
                    if (err == EINTR || err == ECONNABORTED || err == EPROTO) continue;  // that driver left
                    if (err == EAGAIN || err == EWOULDBLOCK) break;
                    if (!acceptFailing)
                        engine::Log::error(std::string("device channel: cannot accept a driver: ") +
                                           std::strerror(err) + "; trying again with growing pauses");
                    acceptFailing = true;
                    acceptAgainAt = Clock::now() + pause;
                    // The pauses run 50, 100, 200, 400, 800, 1600 and then stay at 2000 ms, until
                    // an accept succeeds and resets them.
                    pause = std::min(pause * 2, kLongestPause);
                    break;
                }
                if (acceptFailing) engine::Log::info("device channel: accepting drivers again");
                acceptFailing = false;
                pause = kFirstPause;
                if (!peerIsSameUser(fd)) {
                    close(fd);
                    continue;
                }
                Client c;
                c.fd = fd;
                std::lock_guard lock(mutex_);
                // The lines sent out this round are already in the history, and later ones are
                // still in outbox_, so a new driver gets each of them once and in order.
                for (auto& l : history_) c.out += l + "\n";
                clients.push_back(std::move(c));
            }
        }

        // Slots 0 and 1 are the listener and the pipe. Clients follow in list order, and i
        // advances even when one is dropped, so slot and client stay matched.
        size_t i = 2;
        for (auto it = clients.begin(); it != clients.end(); ++i) {
            if (i >= fds.size()) break;  // accepted this round: served next round
            short ev = fds[i].revents;
            bool closed = false;
            // Input is handled before a hang-up, so the last commands of a driver that has closed
            // its end are still read; the close then shows as recv returning 0.
            if (ev & POLLIN) {
                char buf[16384];
                ssize_t n = recv(it->fd, buf, sizeof buf, 0);
                if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR))) {
                    closed = true;
                } else if (n > 0) {
                    it->in.append(buf, size_t(n));
                    size_t start = 0;
                    for (size_t nl; (nl = it->in.find('\n', start)) != std::string::npos; start = nl + 1) {
                        // The newline that ends an over-long line: its remainder is dropped and a
                        // single error sent for the whole line.
                        if (it->discarding) {
                            it->discarding = false;
                            it->out += kTooLong + "\n";
                            continue;
                        }
                        std::string line = it->in.substr(start, nl - start);
                        if (!line.empty() && line.back() == '\r') line.pop_back();
                        if (line.empty()) continue;
                        // A line can pass the limit and still arrive with its newline, as one read
                        // adds up to 16384 bytes to what was waiting.
                        if (line.size() > kMaxLine) {
                            it->out += kTooLong + "\n";
                            continue;
                        }
                        // Runs on the serving thread, so a slow handler holds up every driver. The
                        // mutex is not held here, which lets the handler call broadcast.
                        it->out += handler_(line) + "\n";
                    }
                    it->in.erase(0, start);
                    // No newline yet and already too long: the bytes are dropped, so in stays
                    // bounded, and discarding lasts until the newline comes.
                    if (it->in.size() > kMaxLine) {
                        it->in.clear();
                        it->discarding = true;
                    }
                }
            } else if (ev & (POLLHUP | POLLERR)) {
                closed = true;
            }
            if (!closed && !it->out.empty()) {
                // Tried at once, without waiting for POLLOUT, so a reply usually leaves in the
                // same round. What the socket does not take stays in out for later.
                ssize_t n = send(it->fd, it->out.data(), it->out.size(), MSG_NOSIGNAL);
                if (n > 0) it->out.erase(0, size_t(n));
                else if (n < 0 && errno != EAGAIN && errno != EINTR) closed = true;
            }
            it = closed ? drop(it) : std::next(it);
        }
    }
    // Output still pending is dropped when the channel stops.
    for (auto& c : clients) close(c.fd);
}

}  // namespace vyrsim
