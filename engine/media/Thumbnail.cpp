/*
 * Opens a file with a grabber, works out its length and takes one scaled picture, handing failures
 * back as text in the result.
 */
#include "engine/media/Thumbnail.h"

namespace engine::media {

Thumbnail makeThumbnail(const std::string& path, int width, int height, int frameIndex, const GrabLimits& limits) {
    Thumbnail t;
    FrameGrabber grabber;
    if (!grabber.open(path, limits)) {
        t.error = grabber.error();
        return t;
    }
    double rate = grabber.frameRate();
    // 300 frames at 30 per second give 10; without a rate the grabber's own duration is truncated
    // instead.
    t.seconds = rate > 0 ? int(double(grabber.frameCount()) / rate) : int(grabber.duration());
    t.picture = grabber.grabFrame(width, height, frameIndex);
    if (!t.picture) t.error = grabber.error();
    return t;
}

}  // namespace engine::media
