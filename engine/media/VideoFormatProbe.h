#pragma once
// Which picture format a video file is in: its projection (flat, 180 degree
// dome, 360 sphere) and its stereo layout (mono, side by side, top-bottom).
// Each part is decided on its own, by the first source that says:
//   1. the file's metadata (spherical-video and stereo-3D side data of the
//      video stream, Matroska's StereoMode and projection elements, a
//      frame-packing message on the first picture);
//   2. tags at the end of the file name ("trip_360_TB.mkv", "pano 360.mp4");
//   3. the picture's aspect ratio, as a last hint.
// Where metadata and name disagree the metadata wins, and the verdict says so.
//
// Threading: probe() blocks (bounded by its limits): run it on a worker.
// The name and aspect rules are pure functions.
#include <optional>
#include <string>
#include <string_view>

#include "engine/media/FrameGrabber.h"

namespace engine::media {

enum class VideoProjection { Flat, Dome180, Sphere360 };
enum class StereoLayout { Mono, SideBySide, TopBottom };

struct VideoFormat {
    VideoProjection projection = VideoProjection::Flat;
    StereoLayout layout = StereoLayout::Mono;
    bool swapEyes = false;  // the right eye's picture is where the left's would be
    bool operator==(const VideoFormat&) const = default;
};

enum class FormatSource { Default, Metadata, FileName, AspectRatio };

struct PartialFormat {
    std::optional<VideoProjection> projection;
    std::optional<StereoLayout> layout;
    bool swapEyes = false;
};

struct FormatVerdict {
    VideoFormat format;
    FormatSource projectionFrom = FormatSource::Default;
    FormatSource layoutFrom = FormatSource::Default;
    int width = 0, height = 0;  // 0 when the file could not be read
    // Lines for the log: contradictions and what won.
    std::string note;
    std::string error;  // why the file's own data could not be read (the name still counts)
};

struct ProbeLimits {
    GrabLimits grab;
    int maxPacketsForFrameData = 60;  // read to find the first picture's frame-packing data
    long long maxPixels = 8192LL * 8192LL;
};

class VideoFormatProbe {
public:
    static FormatVerdict probe(const std::string& path, const ProbeLimits& limits = {});

    // Tags count only in the run of tokens at the end of the name (before the
    // extension), split at anything that is not a letter or digit, so "Xbox
    // 360 review.mp4" is flat and "pano 360.mp4" a sphere. Quality tokens
    // (4k, 2160p, 60fps, hevc) in that run neither count nor end it.
    static PartialFormat fromFileName(std::string_view fileName);
    // Fills what known leaves open from width x height (see the .cpp for the
    // 2:1 rule).
    static PartialFormat fromAspect(int width, int height, const PartialFormat& known);
    // The sources merged in order; what none says stays flat / mono.
    static FormatVerdict combine(const PartialFormat& metadata, const PartialFormat& name, int width, int height);
};

const char* toString(VideoProjection p);
const char* toString(StereoLayout l);
const char* toString(FormatSource s);
std::optional<VideoProjection> projectionFromString(std::string_view s);
std::optional<StereoLayout> layoutFromString(std::string_view s);

}  // namespace engine::media
