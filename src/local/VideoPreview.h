#pragma once
// A short-lived job that takes the thumbnail and the duration of one video
// file. The decoding runs on a worker thread through the frame grabber (no
// audio, bounded in time); the picture and the duration come back on the main
// thread, and the job's scene object destroys itself once it has reported,
// whether it succeeded or not. Destroying it early drops the result.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/WorkerPool.h"
#include "engine/render/Texture.h"

class VideoPreview : public engine::Component {
public:
    static constexpr int kThumbWidth = 600;
    static constexpr int kThumbHeight = 300;

    // The 600 x 300 thumbnail and the duration in whole seconds.
    using VideoThumbCompleteEvent = std::function<void(engine::render::TexturePtr, int)>;
    // Why no thumbnail could be taken.
    using VideoThumbFailedEvent = std::function<void(const std::string&)>;

    // A new scene object "VideoPreview" with this component.
    static VideoPreview* Create();

    // Starts the job; exactly one of the callbacks runs, on the main thread,
    // unless the job is destroyed first.
    void VideoThumb(const std::string& videoUrl, VideoThumbCompleteEvent completed, VideoThumbFailedEvent failed = {});

    std::string videoUrl;
    VideoThumbCompleteEvent onCompleted;
    VideoThumbFailedEvent onFailed;

protected:
    void onDestroy() override;

private:
    engine::Routine IEVideoThumb();

    engine::CancelToken cancel_;
    engine::RoutineHandle job_;
};
