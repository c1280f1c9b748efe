#pragma once
// Process-wide settings of media playback, set by the program at start from
// its own settings (the engine does not read the application's). Tests set
// them through ScopedMediaSettings so nothing leaks between tests.
#include <string>

namespace engine::media {

// Demuxers a video may come in, for the player and the thumbnailer alike
// (HLS opens its segments with the same list). Everything else, picture
// formats above all, is refused before a byte is decoded: a picture named
// .mp4 must not reach the stream analysis, which decodes it whatever size
// it declares.
inline constexpr const char* kVideoFormatWhitelist =
    "mov,matroska,webm,mpegts,hls,flv,avi,mpeg,mpegvideo,asf,ogg,h264,hevc,m4v,rm,dv,mxf,nut,ivf,obu,aac,mp3,wav,flac";
// The player also reads subtitle files beside a video through its demuxer
// list, so it adds these: text formats only, no pictures among them.
inline constexpr const char* kSubtitleFormatWhitelist = "srt,ass,webvtt";

struct MediaSettings {
    // Real audio output; off when SDL_AUDIODRIVER=dummy (tests, CI).
    bool audioOutput = true;
    // Extra trust anchor (PEM) for HTTPS media, added to the system's store.
    // Certificates are always verified; there is no way to turn that off.
    std::string caFile;
    // Network read timeout for streams, seconds.
    double networkTimeoutSeconds = 15.0;
    // Decoded pictures larger than this (either side) are scaled down.
    int maxFrameSide = 1920;
    // Media whose pictures declare more pixels than this are refused before
    // a picture is decoded (8K panoramas fit): a hostile header must not make
    // the decoder allocate gigabytes.
    long long maxPicturePixels = 8192LL * 4096;
    // Bytes read to recognise a stream's format, and how much it may buffer.
    long long probeBytes = 2'000'000;
    long long demuxerMaxBytes = 64LL << 20;
    // While the program draws with OpenGL, pictures are drawn on the GPU
    // straight into the textures that show them; off (or without GL) they
    // are drawn in software and uploaded.
    bool gpuPictures = true;
    // Sound level of every player, 0..100, and mute; players follow changes
    // within a frame, so a level set in one scene holds in the next.
    double volume = 100.0;
    bool muted = false;

    // Defaults with the environment applied.
    static MediaSettings fromEnvironment();
    static MediaSettings& current();
    static void reset();
};

class ScopedMediaSettings {
public:
    explicit ScopedMediaSettings(MediaSettings s) : previous_(MediaSettings::current()) {
        MediaSettings::current() = std::move(s);
    }
    ~ScopedMediaSettings() { MediaSettings::current() = previous_; }
    ScopedMediaSettings(const ScopedMediaSettings&) = delete;
    ScopedMediaSettings& operator=(const ScopedMediaSettings&) = delete;

private:
    MediaSettings previous_;
};

}  // namespace engine::media
