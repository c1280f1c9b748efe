#pragma once
// One thumbnail job: a picture of a file scaled to a fixed size and its
// duration in whole seconds (frame count over frame rate, truncated). Blocks
// for at most the limits' deadlines; run it on a worker, e.g.
//   engine.workers().run(engine.mainThread(), [=] { return makeThumbnail(path, 600, 300); })
#include <optional>
#include <string>

#include "engine/media/FrameGrabber.h"
#include "engine/media/VideoImage.h"

namespace engine::media {

struct Thumbnail {
    std::optional<VideoImage> picture;  // none when the file gave no picture
    int seconds = 0;
    std::string error;
};

// frameIndex 1 skips a first picture that is often black or a fade-in.
Thumbnail makeThumbnail(const std::string& path, int width, int height, int frameIndex = 1,
                        const GrabLimits& limits = {});

}  // namespace engine::media
