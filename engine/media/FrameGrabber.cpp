/*
 * Opens a local video file under limits on time, size and probing, and decodes forward to a wanted
 * picture, which it returns scaled as RGBA. Opening builds all FFmpeg state in a local object and
 * hands it to the grabber only at the end, so a failure at any step leaves the grabber closed with
 * an error text. Each grab continues from where the last one stopped; nothing seeks back. The
 * deadline is set anew for the open and for each grab.
 */
#include "engine/media/FrameGrabber.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/media/MediaSettings.h"

namespace engine::media {

namespace {
using SteadyTime = std::chrono::steady_clock::time_point;

std::string avError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}
}  // namespace

// Owns the FFmpeg objects. Pointers start null and the free functions accept null, so an open that
// stops halfway can simply drop it.
struct FrameGrabber::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* sws = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* decoded = nullptr;
    AVFrame* last = nullptr;  // latest picture, for files shorter than the frame asked for
    int stream = -1;
    long framesDecoded = 0;
    bool drained = false;
    GrabLimits limits;
    SteadyTime deadline{};

    // Checked by every blocking read: past the deadline, FFmpeg gives up.
    static int interrupt(void* self) {
        return std::chrono::steady_clock::now() > static_cast<Impl*>(self)->deadline ? 1 : 0;
    }
    void arm() {
        deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                          std::chrono::duration<double>(limits.deadlineSeconds));
    }
    bool expired() const { return std::chrono::steady_clock::now() > deadline; }
    bool tooLarge(int w, int h) const {
        // The product is taken in 64 bits: 65536 x 65536 would overflow a 32-bit int. A maxPixels
        // of 0 or less turns off the area check, while the side limit still holds.
        return w > limits.maxPictureSide || h > limits.maxPictureSide ||
               (limits.maxPixels > 0 && std::int64_t(w) * std::int64_t(h) > limits.maxPixels);
    }

    ~Impl() {
        sws_freeContext(sws);
        av_frame_free(&decoded);
        av_frame_free(&last);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

FrameGrabber::FrameGrabber() = default;
FrameGrabber::~FrameGrabber() = default;

bool FrameGrabber::isOpen() const { return impl_ != nullptr; }
void FrameGrabber::close() { impl_.reset(); }

bool FrameGrabber::open(const std::string& path, const GrabLimits& limits) {
    // The previous file is closed first, so it is gone even if this open fails.
    close();
    error_.clear();
    auto m = std::make_unique<Impl>();
    m->limits = limits;
    m->arm();
    m->format = avformat_alloc_context();
    if (!m->format) {
        error_ = "out of memory";
        return false;
    }
    // The callback keeps the object's address, which stays the same when the unique_ptr is later
    // moved into impl_.
    m->format->interrupt_callback = {&Impl::interrupt, m.get()};
    m->format->probesize = limits.probeBytes;
    // FFmpeg counts this in microseconds: 1.5 s becomes 1500000.
    m->format->max_analyze_duration = int64_t(limits.analyzeSeconds * AV_TIME_BASE);
    // Judged without opening: a FIFO's open waits for a writer, a device's
    // read may never end, and neither interrupt callback nor deadline reach
    // into the open itself.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error_ = "cannot open " + path + ": no such file";
        return false;
    }
    // stat follows symbolic links, so a link to a regular file passes.
    if (!S_ISREG(info.st_mode)) {
        error_ = "cannot open " + path + ": not a regular file";
        return false;
    }
    AVDictionary* options = nullptr;
    // Local files only: a name must not pick a protocol ("concat:", "http:", ...).
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kVideoFormatWhitelist, 0);
    std::string url = "file:" + path;
    int rc = avformat_open_input(&m->format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0) {
        // avformat_open_input frees the context on failure.
        m->format = nullptr;
        // The format whitelist refuses with EINVAL, the only invalid argument left here.
        error_ = "cannot open " + path + ": " +
                 (m->expired()            ? "timed out"
                  : rc == AVERROR(EINVAL) ? "not a known video format"
                                          : avError(rc));
        return false;
    }
    // A declared size past the limit is refused before anything is decoded;
    // the analysis decodes pictures, so its decoders get the limit too.
    for (unsigned i = 0; i < m->format->nb_streams; ++i) {
        const AVCodecParameters* par = m->format->streams[i]->codecpar;
        // A size still unknown here is 0 and passes; the chosen stream is checked again after the
        // analysis.
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && m->tooLarge(par->width, par->height)) {
            error_ = "unsupported picture size " + std::to_string(par->width) + "x" + std::to_string(par->height);
            return false;
        }
    }
    // Without an area limit the decoders get the largest 32-bit value instead.
    std::string maxPixels = std::to_string(limits.maxPixels > 0 ? limits.maxPixels : INT32_MAX);
    std::vector<AVDictionary*> streamOptions(m->format->nb_streams, nullptr);
    // avformat_find_stream_info expects one dictionary per stream, and each is freed again below.
    for (AVDictionary*& d : streamOptions) av_dict_set(&d, "max_pixels", maxPixels.c_str(), 0);
    // Cut short by the deadline, the analysis still succeeds with whatever it
    // had (a stream of no size yet): that is a time-out, not a bad stream.
    rc = avformat_find_stream_info(m->format, streamOptions.empty() ? nullptr : streamOptions.data());
    for (AVDictionary*& d : streamOptions) av_dict_free(&d);
    if (rc < 0 || m->expired()) {
        error_ = "no stream information: " + (m->expired() ? std::string("timed out") : avError(rc));
        return false;
    }
    const AVCodec* decoder = nullptr;
    m->stream = av_find_best_stream(m->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (m->stream < 0 || !decoder) {
        error_ = "no video stream";
        return false;
    }
    // Packets of the other streams are dropped by the demuxer, so they need not be handed over and
    // skipped here.
    for (unsigned i = 0; i < m->format->nb_streams; ++i)
        if (int(i) != m->stream) m->format->streams[i]->discard = AVDISCARD_ALL;
    AVStream* st = m->format->streams[m->stream];
    // The analysis may have filled in or changed the size, so the limit is applied again before
    // the decoder is set up.
    if (st->codecpar->width <= 0 || st->codecpar->height <= 0 ||
        m->tooLarge(st->codecpar->width, st->codecpar->height)) {
        error_ = "unsupported picture size " + std::to_string(st->codecpar->width) + "x" +
                 std::to_string(st->codecpar->height);
        return false;
    }
    m->codec = avcodec_alloc_context3(decoder);
    if (!m->codec || avcodec_parameters_to_context(m->codec, st->codecpar) < 0) {
        error_ = "decoder setup failed";
        return false;
    }
    // Slice threads only: frame threads hold back the first picture.
    m->codec->thread_count = 0;
    m->codec->thread_type = FF_THREAD_SLICE;
    AVDictionary* codecOptions = nullptr;
    av_dict_set(&codecOptions, "max_pixels", maxPixels.c_str(), 0);  // a size that changes mid-stream is held to it too
    rc = avcodec_open2(m->codec, decoder, &codecOptions);
    av_dict_free(&codecOptions);
    if (rc < 0) {
        error_ = "cannot open decoder: " + avError(rc);
        return false;
    }
    m->packet = av_packet_alloc();
    m->decoded = av_frame_alloc();
    m->last = av_frame_alloc();
    if (!m->packet || !m->decoded || !m->last) {
        error_ = "out of memory";
        return false;
    }
    // Reached only when every step has worked, so a non-null impl_ means decoder, packet and
    // frames all exist.
    impl_ = std::move(m);
    return true;
}

int FrameGrabber::width() const { return impl_ ? impl_->codec->width : 0; }
int FrameGrabber::height() const { return impl_ ? impl_->codec->height : 0; }

double FrameGrabber::frameRate() const {
    if (!impl_) return 0;
    AVStream* st = impl_->format->streams[impl_->stream];
    // The average rate is preferred; the stream's base rate stands in when the average is unknown.
    AVRational r = st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0 ? st->avg_frame_rate : st->r_frame_rate;
    return r.num > 0 && r.den > 0 ? av_q2d(r) : 0;
}

double FrameGrabber::duration() const {
    if (!impl_) return 0;
    if (impl_->format->duration != AV_NOPTS_VALUE && impl_->format->duration > 0)
        return double(impl_->format->duration) / AV_TIME_BASE;
    AVStream* st = impl_->format->streams[impl_->stream];
    // Stream durations count in time_base ticks: 450000 ticks of 1/90000 s are 5 s.
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0) return double(st->duration) * av_q2d(st->time_base);
    return 0;
}

std::int64_t FrameGrabber::frameCount() const {
    if (!impl_) return 0;
    AVStream* st = impl_->format->streams[impl_->stream];
    if (st->nb_frames > 0) return st->nb_frames;
    // An estimate when the container stores no count: 10 s at 29.97 frames per second rounds to
    // 300. It is 0 if duration or rate is unknown.
    return std::int64_t(std::llround(duration() * frameRate()));
}

// Alternates between taking pictures from the decoder and feeding it packets until the wanted
// picture arrives, the input ends or a limit is hit. On failure it returns nullopt and leaves the
// reason in error_.
std::optional<VideoImage> FrameGrabber::grabFrame(int width, int height, int frameIndex) {
    error_.clear();
    if (!impl_) {
        error_ = "not open";
        return std::nullopt;
    }
    if (width <= 0 || height <= 0 || width > impl_->limits.maxPictureSide || height > impl_->limits.maxPictureSide) {
        error_ = "bad thumbnail size";
        return std::nullopt;
    }
    Impl& m = *impl_;
    m.arm();
    bool found = false;
    int packets = 0;
    while (!found) {
        // Asked before any packet is read, since one packet can yield several pictures and some
        // may be left from the previous call.
        int rc = avcodec_receive_frame(m.codec, m.decoded);
        if (rc == 0) {
            av_frame_unref(m.last);
            // Moves the picture's buffers without copying pixels; the unref above releases the
            // older picture first.
            av_frame_move_ref(m.last, m.decoded);
            // The index counts from 0 and framesDecoded carries over between calls. For index 2 on
            // a fresh file, the counts 0 and 1 fail and the third picture matches.
            found = m.framesDecoded++ >= frameIndex;
            continue;
        }
        // The decoder reports this once it is flushed and empty. A later call lands here at once
        // and gets the last picture again.
        if (rc == AVERROR_EOF) break;
        if (rc != AVERROR(EAGAIN)) {
            error_ = "decoding failed: " + avError(rc);
            break;
        }
        if (m.expired()) {
            error_ = "timed out";
            break;
        }
        // After the flush there is nothing left to feed, so a decoder that still asks for input
        // ends the loop.
        if (m.drained) break;
        // Counted per call and across streams. With a limit of 3, the fourth pass stops before
        // reading.
        if (++packets > m.limits.maxPackets) {
            error_ = "no picture within the packet limit";
            break;
        }
        rc = av_read_frame(m.format, m.packet);
        if (rc < 0) {
            if (m.expired()) {
                error_ = "timed out";
                break;
            }
            // End of input (or a read error): flush what the decoder holds.
            m.drained = true;
            // A null packet puts the decoder into draining mode, so the pictures it held back come
            // out in the next passes.
            avcodec_send_packet(m.codec, nullptr);
            continue;
        }
        if (m.packet->stream_index == m.stream) {
            int sent = avcodec_send_packet(m.codec, m.packet);
            // Damaged packets are skipped; the decoder resynchronises.
            (void)sent;
        }
        // Each packet read holds a reference to its data, which must be released even when the
        // packet was not for this stream.
        av_packet_unref(m.packet);
    }
    // A file shorter than the frame asked for still gives its last picture.
    bool usable = m.last->data[0] && (found || (m.drained && error_.empty()));
    if (!usable) {
        if (error_.empty()) error_ = "no picture decoded";
        return std::nullopt;
    }
    error_.clear();
    // Returns the same context while sizes and format are unchanged; otherwise it frees the old
    // one and makes another, so the result must replace the stored pointer.
    m.sws = sws_getCachedContext(m.sws, m.last->width, m.last->height, AVPixelFormat(m.last->format), width, height,
                                 AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m.sws) {
        error_ = "no conversion for this picture format";
        return std::nullopt;
    }
    VideoImage out;
    out.width = width;
    out.height = height;
    // Four bytes per pixel, rows without padding: 320 x 180 takes 230400 bytes at a stride of
    // 1280.
    out.rgba.resize(size_t(width) * size_t(height) * 4);
    uint8_t* dst[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {width * 4, 0, 0, 0};
    sws_scale(m.sws, m.last->data, m.last->linesize, 0, m.last->height, dst, dstStride);
    return out;
}

}  // namespace engine::media
