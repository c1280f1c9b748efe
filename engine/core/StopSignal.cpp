/*
 * Turns the first SIGINT or SIGTERM into a flag that the program polls, and bounds the shutdown
 * that follows. The handler stores the signal number and writes 's' to a pipe, which wakes a
 * detached thread; that thread then waits on the same pipe for the length of the bound.
 * Uninstalling writes 'q', which releases the thread whether or not a signal has come.
 */
#include "engine/core/StopSignal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <thread>

namespace engine {

namespace {

std::atomic<int> stopSignal{0};
int pipeFds[2] = {-1, -1};

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

void writeAll(int fd, const char* text) {
    size_t n = strlen(text);
    while (n > 0) {
        ssize_t w = write(fd, text, n);
        if (w <= 0) return;
        text += w;
        n -= size_t(w);
    }
}

void onSignal(int sig) {
    int expected = 0;
    // The exchange succeeds only while the flag is 0, so the first signal's number is the one
    // kept.
    if (!stopSignal.compare_exchange_strong(expected, sig)) {
        // Second signal: the teardown is not wanted any longer.
        writeAll(STDERR_FILENO, "vyrspace: second signal, ending at once\n");
        // _exit is async-signal-safe; exit would run atexit handlers and static destructors inside
        // the handler. SIGINT (2) gives status 130.
        _exit(128 + sig);
    }
    // The interrupted code may be about to read errno, which write can change.
    int saved = errno;
    char byte = 's';
    if (pipeFds[1] >= 0) (void)!write(pipeFds[1], &byte, 1);
    errno = saved;
}

void watch(int readFd, std::chrono::seconds bound) {
    char byte = 0;
    while (read(readFd, &byte, 1) < 0 && errno == EINTR) {}
    if (byte != 's') return;  // uninstalled
    pollfd p{readFd, POLLIN, 0};
    int waited = 0;
    do {
        // The 's' is already consumed, so only the 'q' makes the pipe readable again. A bound of 5
        // s becomes 5000 ms.
        waited = poll(&p, 1, int(std::chrono::milliseconds(bound).count()));
    } while (waited < 0 && errno == EINTR);
    if (waited > 0) return;  // uninstalled in time
    char text[160];
    int sig = stopSignal.load();
    std::snprintf(text, sizeof text, "vyrspace: stopping (%s) did not finish within %lld s; ending now\n",
                  sig == SIGINT    ? "SIGINT"
                  : sig == SIGTERM ? "SIGTERM"
                                   : "signal",
                  (long long)bound.count());
    writeAll(STDERR_FILENO, text);
    _exit(128 + (sig ? sig : SIGTERM));
}

}  // namespace

void StopSignal::install(std::chrono::seconds bound) {
    if (pipeFds[0] >= 0) return;
    if (pipe2(pipeFds, O_CLOEXEC) != 0) pipeFds[0] = pipeFds[1] = -1;
    // Detached: an early return from main must not find it joinable.
    if (pipeFds[0] >= 0) std::thread(watch, pipeFds[0], bound).detach();
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

void StopSignal::uninstall() {
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    // The pipe stays open: the watchdog may still be reading it.
    if (pipeFds[1] >= 0) {
        char byte = 'q';
        (void)!write(pipeFds[1], &byte, 1);
    }
}

bool StopSignal::requested() { return stopSignal.load(std::memory_order_relaxed) != 0; }

int StopSignal::signalNumber() { return stopSignal.load(); }

}  // namespace engine
