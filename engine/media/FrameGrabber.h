#pragma once
// Takes single pictures and the timing of a video file, in process, through
// the FFmpeg libraries: for thumbnails and durations, not for playback.
// Audio is never opened. Every call is bounded in time (a deadline checked
// by every FFmpeg open and read) and memory (probe limits, a cap on packets
// read, known video formats only, and a picture-size limit checked on the
// declared size and by the decoder before it allocates a picture), so
// corrupt, truncated, hostile or endless input fails cleanly. Anything but a
// regular file (a FIFO, a device) is refused before it is opened: opening a
// FIFO without a writer never returns.
//
// Threading: an instance is used by one thread at a time; separate
// instances may run on separate worker threads.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/media/VideoImage.h"

namespace engine::media {

struct GrabLimits {
    double deadlineSeconds = 5.0;  // per open() and per grab
    std::int64_t probeBytes = 5'000'000;
    double analyzeSeconds = 5.0;
    int maxPackets = 3000;  // read per grab before giving up
    int maxPictureSide = 8192;
    std::int64_t maxPixels = 8192LL * 4096;  // declared width x height
};

class FrameGrabber {
public:
    FrameGrabber();
    ~FrameGrabber();
    FrameGrabber(const FrameGrabber&) = delete;
    FrameGrabber& operator=(const FrameGrabber&) = delete;

    bool open(const std::string& path, const GrabLimits& limits = {});
    void close();
    bool isOpen() const;
    // Why the last call failed.
    const std::string& error() const { return error_; }

    int width() const;
    int height() const;
    double frameRate() const;
    double duration() const;  // seconds
    // From the container when it says, else duration x rate.
    std::int64_t frameCount() const;

    // Decodes from the current position to the frameIndex-th picture
    // (0-based, counted from the start of the file on the first call) and
    // returns it scaled to width x height with bilinear filtering.
    std::optional<VideoImage> grabFrame(int width, int height, int frameIndex = 0);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string error_;
};

}  // namespace engine::media
