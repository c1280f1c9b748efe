/*
 * Reads one picture and the length of a video on a worker and hands them to a callback. VideoThumb
 * stores the callbacks and path, then starts the IEVideoThumb routine, which copies what the
 * worker needs, awaits Grab and resumes to report. Grab works with no component state, so the
 * object can go away while it runs. The result travels as a GrabOutcome, where an empty picture
 * means failure and error holds the reason.
 */
#include "local/VideoPreview.h"

#include <optional>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/media/FrameGrabber.h"

namespace {

struct GrabOutcome {
    std::optional<engine::media::VideoImage> picture;
    int seconds = 0;
    std::string error;
};

// Worker thread: touches only its arguments.
GrabOutcome Grab(const std::string& path, const engine::CancelToken& cancel) {
    GrabOutcome out;
    if (cancel.cancelled()) {
        out.error = "cancelled";
        return out;
    }
    engine::media::FrameGrabber grabber;
    if (!grabber.open(path)) {
        out.error = grabber.error();
        return out;
    }
    const double rate = grabber.frameRate();
    const std::int64_t frames = grabber.frameCount();
    // The division is cut to whole seconds: 250 frames at 30 per second give 8. With no usable
    // rate the grabber's own duration stands in, which also avoids dividing by zero.
    out.seconds = rate > 0 ? int(double(frames) / rate) : int(grabber.duration());
    // The second picture: the first of many encoders is a black or fading one.
    const int index = frames > 1 ? 1 : 0;
    out.picture = grabber.grabFrame(VideoPreview::kThumbWidth, VideoPreview::kThumbHeight, index);
    if (!out.picture) out.error = grabber.error();
    return out;
}

}  // namespace

VideoPreview* VideoPreview::Create() {
    engine::Engine* e = engine::Engine::current();
    if (!e) return nullptr;
    return e->createObject("VideoPreview")->addComponent<VideoPreview>();
}

void VideoPreview::VideoThumb(const std::string& url, VideoThumbCompleteEvent completed, VideoThumbFailedEvent failed) {
    onCompleted = std::move(completed);
    onFailed = std::move(failed);
    videoUrl = url;
    // A repeated call stops the earlier routine before starting another, so two routines do not
    // compete for the same callbacks.
    stopRoutine(job_);
    job_ = startRoutine(IEVideoThumb());
}

engine::Routine VideoPreview::IEVideoThumb() {
    std::string path = videoUrl;
    engine::CancelToken cancel = cancel_;
    GrabOutcome outcome = co_await engine().workers().run(engine().mainThread(),
                                                          [path, cancel] { return Grab(path, cancel); });

    // Callbacks may start other jobs or tear the scene down: take what is
    // needed first and destroy this job's object in every case.
    VideoThumbCompleteEvent completed = std::move(onCompleted);
    VideoThumbFailedEvent failed = std::move(onFailed);
    engine().destroy(&object());
    if (outcome.picture) {
        auto texture = engine::render::Texture::fromPixels(outcome.picture->width, outcome.picture->height,
                                                           std::move(outcome.picture->rgba));
        if (completed) completed(std::move(texture), outcome.seconds);
    } else if (failed) {
        failed(outcome.error);
    }
}

// Grab reads the token once, before opening the file, so a grab already past that check runs to
// its end.
void VideoPreview::onDestroy() { cancel_.cancel(); }
