#pragma once
// The video playback component. Opens a path or URL, plays, pauses, seeks,
// reports time, duration, buffered ranges and a stalled flag, raises events
// (player, type, error code) and keeps the latest picture for the display
// surfaces. Without an explicit backend it plays through libmpv, created on
// the first open.
//
// Per frame: onUpdate takes the backend's events and picture and raises the
// events; onLateUpdate sends the one seek asked for this frame (the last one
// wins), so a UI that seeks on every drag step costs one seek per frame.
// Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/media/PlaybackBackend.h"

namespace engine::media {

class MediaPlayer : public Component {
public:
    using VideoEvent = Event<MediaPlayer*, VideoEventType, VideoErrorCode>;

    explicit MediaPlayer(std::unique_ptr<PlaybackBackend> backend = nullptr);
    ~MediaPlayer() override;

    // Options. With autoOpen, a configured path opens when the component starts.
    bool autoOpen() const { return autoOpen_; }
    void setAutoOpen(bool on) { autoOpen_ = on; }
    bool loop() const { return loop_; }
    void setLoop(bool loop);
    void setMediaPath(std::string pathOrUrl) { path_ = std::move(pathOrUrl); }
    const std::string& mediaPath() const { return path_; }

    // Opens pathOrUrl (an absolute path or a URL); false when the request
    // could not be made. Failures found later arrive as the Error event.
    bool openMedia(const std::string& pathOrUrl, bool autoStart);
    // Opens the configured path again.
    bool openMedia(bool autoStart = true);
    void closeMedia();

    void play();
    void pause();
    void seek(double seconds);
    // frameRate 0 uses the media's own rate.
    void seekToFrame(int frame, double frameRate = 0);

    // A media is open: from a successful open until close, error or end of file unloading it.
    bool isMediaOpened() const { return opened_; }
    // Its metadata (duration, size, rate) is known.
    bool isMediaReady() const;
    bool isPlaying() const;
    bool isPaused() const;
    bool isFinished() const;
    bool isStalled() const;
    bool isSeeking() const { return pendingSeek_.has_value(); }
    double currentTime() const;
    double duration() const;
    double frameRate() const;
    int videoWidth() const;
    int videoHeight() const;
    std::vector<TimeRange> bufferedRanges() const;
    // Where a seek can go: the whole media once it is known, else 0..0.
    TimeRange seekableRange() const;

    VideoEvent& events() { return events_; }

    // Latest picture and its version (0: none yet). For GPU pictures the
    // pixels are read back from the GPU when this is called.
    const VideoImage& frame() const;
    std::uint64_t frameVersion() const;
    // The pictures are drawn on the GPU into attached textures (see PlaybackBackend).
    bool drawsOnGpu() const { return backend_ && backend_->drawsOnGpu(); }
    void attachPictureTarget(const std::shared_ptr<render::Texture>& texture);
    void detachPictureTarget(const render::Texture* texture);
    // A picture of the current media has arrived.
    bool hasFrame() const { return opened_ && frameVersion() > openedAtVersion_; }

    // Audio and subtitle tracks (see PlaybackBackend); empty without a backend.
    const std::vector<MediaTrack>& tracks() const;
    std::uint64_t tracksVersion() const { return backend_ ? backend_->tracksVersion() : 0; }
    void selectTrack(TrackKind kind, const std::string& id);
    void addSubtitleFile(const std::string& path, const std::string& title = {}, const std::string& language = {});
    void setSubtitlesInPicture(bool on);
    std::string subtitleText() const { return backend_ ? backend_->subtitleText() : std::string(); }

    // Optional media cache (see PlaybackBackend).
    bool supportsMediaCache() const;
    bool addMediaToCache(const std::string& url, const std::map<std::string, std::string>& headers = {});
    bool removeMediaFromCache(const std::string& url);

    PlaybackBackend* backend() const { return backend_.get(); }

protected:
    void onStart() override;
    void onUpdate() override;
    void onLateUpdate() override;
    void onDestroy() override;

private:
    bool ensureBackend();
    void pump();
    void applyVolume();
    void raise(VideoEventType type, VideoErrorCode error = VideoErrorCode::None);

    std::unique_ptr<PlaybackBackend> backend_;
    bool backendFailed_ = false;
    std::string path_;
    bool autoOpen_ = false;
    bool loop_ = false;
    double appliedVolume_ = -1;
    bool appliedMute_ = false;
    bool subtitlesInPicture_ = true;
    bool opened_ = false;
    bool sawFrame_ = false;
    std::uint64_t openedAtVersion_ = 0;
    // Seconds, or a frame resolved against the rate once the media is ready.
    struct PendingSeek {
        double seconds = 0;
        int frame = -1;
        double frameRate = 0;
    };
    std::optional<PendingSeek> pendingSeek_;
    std::vector<BackendEvent> scratch_;
    VideoEvent events_;
};

}  // namespace engine::media
