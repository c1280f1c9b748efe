#pragma once
// Process-wide settings of media playback, set by the program at start from
// its own settings (the engine does not read the application's). Tests set
// them through ScopedMediaSettings so nothing leaks between tests.
#include <string>

namespace engine::media {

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
    explicit ScopedMediaSettings(MediaSettings s) : previous_(MediaSettings::current()) { MediaSettings::current() = std::move(s); }
    ~ScopedMediaSettings() { MediaSettings::current() = previous_; }
    ScopedMediaSettings(const ScopedMediaSettings&) = delete;
    ScopedMediaSettings& operator=(const ScopedMediaSettings&) = delete;

private:
    MediaSettings previous_;
};

}  // namespace engine::media
