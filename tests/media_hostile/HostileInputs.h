#pragma once
// Hostile media made in the test: pictures that declare a huge size in a few
// kilobytes, FIFOs with and without a writer, loopback HTTP servers that
// never answer or never end, and a peak-memory probe.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

namespace hostile {

// A greyscale PNG of width x height, all black (zlib packs it ~1000:1).
bool writeBlackPng(const std::string& path, int width, int height);

// Resets the peak resident size, then tells how far it rose above the
// resident size at the reset (bytes).
class PeakMemory {
public:
    PeakMemory();
    std::int64_t riseBytes() const;

private:
    std::int64_t baseline_ = 0;
};

// A FIFO; with feedForever, a thread keeps writing noise into it until the
// object goes (or a 60 s watchdog).
class Fifo {
public:
    Fifo(std::string path, bool feedForever);
    ~Fifo();
    const std::string& path() const { return path_; }
    bool ok() const { return ok_; }

private:
    std::string path_;
    bool ok_ = false;
    int writer_ = -1;
    std::atomic<bool> stop_{false};
    std::thread feeder_;
};

// A loopback HTTP server on an ephemeral port. Silent: accepts and never
// answers. Endless: answers 200 with a body of noise that never ends,
// sent as fast as the reader takes it.
class LoopbackServer {
public:
    enum class Mode { Silent, Endless };
    explicit LoopbackServer(Mode mode);
    ~LoopbackServer();
    bool ok() const { return port_ > 0; }
    std::string url(const std::string& path = "/video.mp4") const;
    // Body bytes the readers have taken (into their socket buffers at least).
    std::int64_t bytesSent() const { return sent_; }

private:
    void serve();
    Mode mode_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<std::int64_t> sent_{0};
    std::thread thread_;
};

}  // namespace hostile
