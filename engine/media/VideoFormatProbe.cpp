/*
 * Decides how a video file's picture is to be shown by gathering partial answers and merging them.
 * probe() reads the name first, then opens the file with FFmpeg, takes what the stream declares
 * and, if the layout is still open, decodes one picture to look for more. Whatever stage it stops
 * at, it ends in combine(), which ranks the answers and lets fromAspect() fill the gaps. The name,
 * aspect and merge steps touch no file, so they also work alone; the FFmpeg state lives in a
 * Reader for one call.
 */
#include "engine/media/VideoFormatProbe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/spherical.h>
#include <libavutil/stereo3d.h>
}

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <vector>

namespace engine::media {

namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

bool allDigits(std::string_view s) {
    // The unsigned char parameter matters: isdigit is undefined for negative values, which a plain
    // char can hold for non-ASCII bytes.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// "4k", "2160p", "60fps", codec names: often after the tags, never tags themselves.
bool isQualityToken(const std::string& t) {
    if (t == "hevc" || t == "h264" || t == "h265" || t == "x264" || t == "x265" || t == "hdr" || t == "uhd" ||
        t == "hq")
        return true;
    for (std::string_view suffix : {"k", "p", "fps"}) {
        // The token must be longer than the suffix, so a lone "k" or "p" is an ordinary word.
        // "2160p" leaves "2160", all digits, and passes; "clip" leaves "cli" and does not.
        if (t.size() > suffix.size() && t.compare(t.size() - suffix.size(), suffix.size(), suffix) == 0 &&
            allDigits(std::string_view(t).substr(0, t.size() - suffix.size())))
            return true;
    }
    return false;
}

// The tolerance is relative: 2% around 2.0 accepts 1.96 to 2.04, around 1.0 it accepts 0.98 to
// 1.02.
bool near(double ratio, double target) { return std::abs(ratio - target) <= target * 0.02; }

// Owns the FFmpeg objects of one probe, so every early return frees them. The interrupt callback
// holds its address, so it must not be copied or moved while the format is open.
struct Reader {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SteadyTime deadline{};

    // FFmpeg calls this during blocking I/O, and a nonzero result aborts the operation. It is
    // static to fit the C callback, with the Reader passed as self.
    static int interrupt(void* self) {
        return std::chrono::steady_clock::now() > static_cast<Reader*>(self)->deadline ? 1 : 0;
    }
    bool expired() const { return std::chrono::steady_clock::now() > deadline; }
    ~Reader() {
        // These calls accept null objects, so a Reader that was only partly filled is released the
        // same way.
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

void readStereo(const AVStereo3D& s, PartialFormat& out) {
    switch (s.type) {
        case AV_STEREO3D_2D: out.layout = StereoLayout::Mono; break;
        case AV_STEREO3D_SIDEBYSIDE:
        case AV_STEREO3D_SIDEBYSIDE_QUINCUNX: out.layout = StereoLayout::SideBySide; break;
        case AV_STEREO3D_TOPBOTTOM: out.layout = StereoLayout::TopBottom; break;
        default: return;  // frame sequences, lines, checkerboards: shown as they are
    }
    // Reached only when a layout was set. A 2D type may carry the flag too; combine() drops it for
    // mono.
    out.swapEyes = (s.flags & AV_STEREO3D_FLAG_INVERT) != 0;
}

void readSpherical(const AVSphericalMapping& m, PartialFormat& out) {
    if (m.projection != AV_SPHERICAL_EQUIRECTANGULAR && m.projection != AV_SPHERICAL_EQUIRECTANGULAR_TILE) return;
    // The bounds crop the sphere (0.32 fixed point): half the width left is a half sphere.
    const double cropped = (double(m.bound_left) + double(m.bound_right)) / 4294967296.0;
    out.projection = cropped >= 0.4 ? VideoProjection::Dome180 : VideoProjection::Sphere360;
}

}  // namespace

// These names are also what projectionFromString() and layoutFromString() accept, and what the
// conflict notes print, so changing one changes all three uses.
const char* toString(VideoProjection p) {
    switch (p) {
        case VideoProjection::Flat: return "flat";
        case VideoProjection::Dome180: return "180";
        case VideoProjection::Sphere360: return "360";
    }
    return "flat";
}

const char* toString(StereoLayout l) {
    switch (l) {
        case StereoLayout::Mono: return "mono";
        case StereoLayout::SideBySide: return "sbs";
        case StereoLayout::TopBottom: return "tb";
    }
    return "mono";
}

const char* toString(FormatSource s) {
    switch (s) {
        case FormatSource::Default: return "default";
        case FormatSource::Metadata: return "metadata";
        case FormatSource::FileName: return "file name";
        case FormatSource::AspectRatio: return "aspect ratio";
    }
    return "default";
}

// Compares against toString() so the two directions cannot drift apart. The match is exact and
// case-sensitive: "180" gives Dome180, "Flat" gives nothing.
std::optional<VideoProjection> projectionFromString(std::string_view s) {
    for (auto p : {VideoProjection::Flat, VideoProjection::Dome180, VideoProjection::Sphere360})
        if (s == toString(p)) return p;
    return std::nullopt;
}

std::optional<StereoLayout> layoutFromString(std::string_view s) {
    for (auto l : {StereoLayout::Mono, StereoLayout::SideBySide, StereoLayout::TopBottom})
        if (s == toString(l)) return l;
    return std::nullopt;
}

PartialFormat VideoFormatProbe::fromFileName(std::string_view fileName) {
    std::string_view stem = fileName;
    // The directory goes first, so a dot in a folder name is not taken for the start of the
    // extension.
    if (auto slash = stem.find_last_of('/'); slash != std::string_view::npos) stem = stem.substr(slash + 1);
    // A dot in first place is kept, since a name like ".mp4" has no stem before it.
    if (auto dot = stem.find_last_of('.'); dot != std::string_view::npos && dot > 0) stem = stem.substr(0, dot);
    std::vector<std::string> tokens;
    std::string current;
    for (char c : stem) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            current += char(std::tolower(static_cast<unsigned char>(c)));
        } else if (!current.empty()) {
            tokens.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is cleared before the next token
            // starts.
            current.clear();
        }
    }
    if (!current.empty()) tokens.push_back(std::move(current));

    PartialFormat out;
    // The name itself is never a tag: "360.mp4" says nothing.
    for (size_t i = tokens.size(); i-- > 1;) {
        const std::string& t = tokens[i];
        if (t == "lr" || t == "sbs" || t == "3dh") {
            // The first hit from the end wins, so in "clip tb sbs" the later "sbs" decides and
            // "tb" is ignored.
            if (!out.layout) out.layout = StereoLayout::SideBySide;
        } else if (t == "rl") {
            // The comma joins both assignments under the one condition, so the eye order changes
            // only together with the layout it belongs to.
            if (!out.layout) out.layout = StereoLayout::SideBySide, out.swapEyes = true;
        } else if (t == "tb" || t == "ou" || t == "3dv") {
            if (!out.layout) out.layout = StereoLayout::TopBottom;
        } else if (t == "bt") {
            if (!out.layout) out.layout = StereoLayout::TopBottom, out.swapEyes = true;
        } else if (t == "mono") {
            if (!out.layout) out.layout = StereoLayout::Mono;
        } else if (t == "180") {
            if (!out.projection) out.projection = VideoProjection::Dome180;
        } else if (t == "360") {
            if (!out.projection) out.projection = VideoProjection::Sphere360;
        } else if (!isQualityToken(t)) {
            // An ordinary word ends the run; tags before it are part of the title.
            break;
        }
    }
    return out;
}

// 2:1 is a mono 360 picture or a side-by-side 180 one (two square eyes). With
// nothing else known it counts as mono 360: a side-by-side 180 file read as
// mono shows both halves, plainly wrong and fixed with one press, while a
// mono 360 file read as side-by-side 180 would silently lose half its view.
// A part already known settles it (180 makes it side by side, side by side
// makes it 180). 1:1 is top-bottom 360; 32:9 is full side-by-side flat 3D.
PartialFormat VideoFormatProbe::fromAspect(int width, int height, const PartialFormat& known) {
    PartialFormat out;
    // An unknown size gives no hint, and this also keeps the division below from a zero height.
    if (width <= 0 || height <= 0) return out;
    const double r = double(width) / double(height);
    // Writes only the parts that known leaves open, so combine() can tell what came from the
    // aspect ratio.
    auto fill = [&](VideoProjection p, StereoLayout l) {
        if (!known.projection) out.projection = p;
        if (!known.layout) out.layout = l;
    };
    if (near(r, 2.0)) {
        // A name saying only "180" on a 3840x1920 picture lands here and gains side by side.
        if (known.projection == VideoProjection::Dome180 || known.layout == StereoLayout::SideBySide)
            fill(VideoProjection::Dome180, StereoLayout::SideBySide);
        else if (known.projection == VideoProjection::Flat || known.layout == StereoLayout::TopBottom) return out;
        else fill(VideoProjection::Sphere360, StereoLayout::Mono);
    } else if (near(r, 1.0)) {
        // With nothing known, 4096x4096 becomes top-bottom 360. A known dome or flat projection
        // without a top-bottom layout gets nothing, and combine() then falls back to mono.
        if (known.projection == VideoProjection::Sphere360 || known.layout == StereoLayout::TopBottom ||
            (!known.projection && !known.layout))
            fill(VideoProjection::Sphere360, StereoLayout::TopBottom);
    } else if (near(r, 32.0 / 9.0)) {
        // 3840x1080 is such a picture. One known part is enough to leave the other open here.
        if (!known.projection && !known.layout) fill(VideoProjection::Flat, StereoLayout::SideBySide);
    }
    return out;
}

// Projection and layout are settled separately, so they may come from different sources, and each
// records where it came from.
FormatVerdict VideoFormatProbe::combine(const PartialFormat& metadata, const PartialFormat& name, int width,
                                        int height) {
    FormatVerdict v;
    v.width = width;
    v.height = height;
    auto conflict = [&](const char* part, const char* meta, const char* fromName) {
        // Both parts can conflict, so the second message is joined to the first.
        if (!v.note.empty()) v.note += "; ";
        v.note += std::string(part) + ": metadata says " + meta + ", file name says " + fromName + ", metadata wins";
    };
    PartialFormat known;
    if (metadata.projection) {
        known.projection = metadata.projection;
        v.projectionFrom = FormatSource::Metadata;
        if (name.projection && *name.projection != *metadata.projection)
            conflict("projection", toString(*metadata.projection), toString(*name.projection));
    } else if (name.projection) {
        known.projection = name.projection;
        v.projectionFrom = FormatSource::FileName;
    }
    if (metadata.layout) {
        known.layout = metadata.layout;
        // The eye order is taken from the same source as the layout, as it means nothing without
        // it. Only differing layouts are noted, not differing eye orders.
        known.swapEyes = metadata.swapEyes;
        v.layoutFrom = FormatSource::Metadata;
        if (name.layout && *name.layout != *metadata.layout)
            conflict("layout", toString(*metadata.layout), toString(*name.layout));
    } else if (name.layout) {
        known.layout = name.layout;
        known.swapEyes = name.swapEyes;
        v.layoutFrom = FormatSource::FileName;
    }
    // Called after metadata and name are merged, because the parts already known steer how an
    // ambiguous ratio is read.
    PartialFormat aspect = fromAspect(width, height, known);
    if (!known.projection && aspect.projection) {
        known.projection = aspect.projection;
        v.projectionFrom = FormatSource::AspectRatio;
    }
    if (!known.layout && aspect.layout) {
        known.layout = aspect.layout;
        v.layoutFrom = FormatSource::AspectRatio;
    }
    v.format.projection = known.projection.value_or(VideoProjection::Flat);
    v.format.layout = known.layout.value_or(StereoLayout::Mono);
    // Mono has a single picture, so a swap flag that came with it is cleared.
    v.format.swapEyes = v.format.layout != StereoLayout::Mono && known.swapEyes;
    return v;
}

FormatVerdict VideoFormatProbe::probe(const std::string& path, const ProbeLimits& limits) {
    const PartialFormat name = fromFileName(path);
    PartialFormat meta;
    int width = 0, height = 0;
    std::string error;
    // Captures by reference, so each return merges whatever has been filled in by then. If "pano
    // 360.mp4" cannot be opened, the size stays 0 and the verdict is still a sphere, from the
    // name, with the error beside it.
    auto finish = [&] {
        FormatVerdict v = combine(meta, name, width, height);
        v.error = error;
        return v;
    };

    std::error_code ec;
    // The error_code overload reports a missing or unreadable path as false instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "not a regular file";
        return finish();
    }
    Reader r;
    // Set before the context is opened, since the interrupt callback compares against it from the
    // first read on. One deadline covers opening, analysis and decoding together.
    r.deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                        std::chrono::duration<double>(limits.grab.deadlineSeconds));
    r.format = avformat_alloc_context();
    if (!r.format) {
        error = "out of memory";
        return finish();
    }
    r.format->interrupt_callback = {&Reader::interrupt, &r};
    r.format->probesize = limits.grab.probeBytes;
    // FFmpeg counts this in microseconds: 2 seconds become 2000000.
    r.format->max_analyze_duration = int64_t(limits.grab.analyzeSeconds * AV_TIME_BASE);
    AVDictionary* options = nullptr;
    // Local files only: a name must not pick a protocol ("concat:", "http:", ...).
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // With the prefix, a file called "a:b.mp4" is opened under that name and "a" is not read as a
    // protocol.
    std::string url = "file:" + path;
    int rc = avformat_open_input(&r.format, url.c_str(), nullptr, &options);
    // The open call leaves options it did not use in the dictionary, which stays the caller's to
    // free on success and on failure.
    av_dict_free(&options);
    if (rc < 0) {
        // A failed avformat_open_input has already freed the context, so the destructor must not
        // see it again.
        r.format = nullptr;
        error = r.expired() ? "timed out" : "cannot open";
        return finish();
    }
    // The clock is checked even on success, because analysis can return with partial data after an
    // interruption.
    if (avformat_find_stream_info(r.format, nullptr) < 0 || r.expired()) {
        error = r.expired() ? "timed out" : "no stream information";
        return finish();
    }
    const AVCodec* decoder = nullptr;
    int index = av_find_best_stream(r.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (index < 0) {
        error = "no video stream";
        return finish();
    }
    AVStream* st = r.format->streams[index];
    // Sizes as coded; the adjustment below turns 1440x1080 with 4:3 samples into a width of 1920,
    // so the ratio is 16:9.
    width = st->codecpar->width;
    height = st->codecpar->height;
    // The picture as shown: a non-square sample aspect changes the ratio.
    if (st->codecpar->sample_aspect_ratio.num > 0 && st->codecpar->sample_aspect_ratio.den > 0)
        width = int(std::lround(double(width) * av_q2d(st->codecpar->sample_aspect_ratio)));

    // The size checks guard against side data shorter than the structure about to be read from it.
    size_t size = 0;
    if (auto* s = reinterpret_cast<const AVSphericalMapping*>(av_stream_get_side_data(st, AV_PKT_DATA_SPHERICAL,
                                                                                      &size));
        s && size >= sizeof(AVSphericalMapping))
        readSpherical(*s, meta);
    if (auto* s = reinterpret_cast<const AVStereo3D*>(av_stream_get_side_data(st, AV_PKT_DATA_STEREO3D, &size));
        s && size >= sizeof(AVStereo3D))
        readStereo(*s, meta);
    // Only an open layout is worth decoding for; a missing projection alone is left to the name
    // and the aspect ratio.
    if (meta.layout || !decoder) return finish();

    // A frame-packing message travels with the pictures: decode the first one.
    if (st->codecpar->width <= 0 || st->codecpar->height <= 0 ||
        (long long)st->codecpar->width * st->codecpar->height > limits.maxPixels) {
        // The limit stops the decoding only: the size and any projection read so far still go into
        // the verdict.
        error = "picture too large to decode for its stereo data";
        return finish();
    }
    // Lets the demuxer drop packets of other streams, so audio does not use up the packet budget
    // below.
    for (unsigned i = 0; i < r.format->nb_streams; ++i)
        if (int(i) != index) r.format->streams[i]->discard = AVDISCARD_ALL;
    r.codec = avcodec_alloc_context3(decoder);
    if (!r.codec || avcodec_parameters_to_context(r.codec, st->codecpar) < 0) return finish();
    // Frame threading would delay output by several pictures, and the first one would then take
    // more packets to appear.
    r.codec->thread_count = 1;
    if (avcodec_open2(r.codec, decoder, nullptr) < 0) return finish();
    r.packet = av_packet_alloc();
    r.frame = av_frame_alloc();
    if (!r.packet || !r.frame) return finish();
    // Bounded by packets and by time, since a damaged stream may never yield a picture.
    for (int n = 0; n < limits.maxPacketsForFrameData && !r.expired(); ++n) {
        if (av_read_frame(r.format, r.packet) < 0) break;
        bool got = false;
        if (r.packet->stream_index == index && avcodec_send_packet(r.codec, r.packet) >= 0)
            got = avcodec_receive_frame(r.codec, r.frame) >= 0;
        // The packet is reused for the next read, so its data must be released whether or not it
        // was decoded.
        av_packet_unref(r.packet);
        // A decoder may need several packets before it gives its first picture; that is not a
        // failure.
        if (!got) continue;
        if (AVFrameSideData* sd = av_frame_get_side_data(r.frame, AV_FRAME_DATA_STEREO3D);
            sd && sd->size >= int(sizeof(AVStereo3D)))
            readStereo(*reinterpret_cast<const AVStereo3D*>(sd->data), meta);
        // Unlike the layout, the projection may already be known from the stream, and then the
        // stream's answer stands.
        if (AVFrameSideData* sd = av_frame_get_side_data(r.frame, AV_FRAME_DATA_SPHERICAL);
            sd && !meta.projection && sd->size >= int(sizeof(AVSphericalMapping)))
            readSpherical(*reinterpret_cast<const AVSphericalMapping*>(sd->data), meta);
        // Only the first decoded picture is examined, even if it carried no side data.
        break;
    }
    // An interrupted read ends the loop just like the end of the file, so the clock tells them
    // apart.
    if (r.expired()) error = "timed out";
    return finish();
}

}  // namespace engine::media
