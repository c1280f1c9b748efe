#pragma once
// SIGINT and SIGTERM as a stop request that the frame loop reads
// (FramePump::run ends at the next frame), so the program tears down through
// its normal path: players stopped, files closed, status 0.
//
// The teardown is bounded: a second signal ends the process at once, and a
// watchdog thread (woken by the first signal through a self-pipe) ends it
// with a message if it is still alive `bound` seconds after the first.
// Either way the status is 128 + the signal number.
//
// Threading: install/uninstall on the main thread; requested() from any
// thread; the handler itself only stores an atomic and writes to the pipe.
#include <chrono>

namespace engine {

class StopSignal {
public:
    static void install(std::chrono::seconds bound);
    // Restores the default handlers and stands the watchdog down (after a clean stop).
    static void uninstall();

    static bool requested();
    // The signal that asked, or 0.
    static int signalNumber();
};

}  // namespace engine
