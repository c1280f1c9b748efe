#pragma once
// A playback backend for deterministic tests: media are described by
// scripts, time advances with the engine's unscaled clock while playing,
// and events can be raised on command. Every command the component sends
// is recorded, so a test can tell a reopen from a resume.
#include <map>
#include <string>
#include <vector>

#include "engine/media/PlaybackBackend.h"

namespace engine {
class Engine;
}

namespace engine::media {

struct MediaScript {
    double duration = 10;
    double frameRate = 30;
    int width = 16;
    int height = 9;
    double loadDelay = 0;  // seconds from load to Opened
    // Failing media: the error is reported after loadDelay instead of Opened.
    VideoErrorCode failWith = VideoErrorCode::None;
    // Seconds buffered ahead of the current time; negative buffers the whole media.
    double bufferAhead = -1;
};

class ScriptedBackend final : public PlaybackBackend {
public:
    explicit ScriptedBackend(Engine& engine);

    // Scripts by URL; unknown URLs use the default script.
    void addMedia(const std::string& url, MediaScript script) { scripts_[url] = script; }
    void setDefaultScript(MediaScript script) { default_ = script; }
    // Test commands.
    void raiseEvent(VideoEventType type, VideoErrorCode error = VideoErrorCode::None);
    void setStalled(bool stalled);
    void setBuffered(std::vector<TimeRange> ranges);

    // Commands received, one line each: "load <url> paused|playing", "unload",
    // "pause", "play", "seek <seconds>", "loop on|off".
    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    int loadCount() const;
    const std::vector<std::string>& cached() const { return cache_; }

    bool load(const std::string& pathOrUrl, bool paused) override;
    void unload() override;
    void setPaused(bool paused) override;
    void setLoop(bool loop) override;
    void seek(double seconds) override;
    void setVolume(double percent, bool muted) override {
        volume_ = percent;
        muted_ = muted;
    }
    double volume() const { return volume_; }
    bool muted() const { return muted_; }
    void poll(std::vector<BackendEvent>& out) override;
    const PlaybackState& state() const override { return state_; }
    const VideoImage& frame() const override { return image_; }
    std::uint64_t frameVersion() const override { return version_; }

    // Tracks: a test sets the media's list; selections and added subtitle
    // files change it as libmpv would ("track audio|sub <id>", "sub-add <path>").
    void setTracks(std::vector<MediaTrack> tracks);
    const std::vector<MediaTrack>& tracks() const override { return tracks_; }
    std::uint64_t tracksVersion() const override { return tracksVersion_; }
    void selectTrack(TrackKind kind, const std::string& id) override;
    void addSubtitleFile(const std::string& path, const std::string& title, const std::string& language) override;
    void setSubtitlesInPicture(bool on) override { subtitlesInPicture_ = on; }
    bool subtitlesInPicture() const { return subtitlesInPicture_; }
    void setSubtitleText(std::string text) { subtitleText_ = std::move(text); }
    std::string subtitleText() const override { return subtitleText_; }

    bool supportsMediaCache() const override { return true; }
    bool addToCache(const std::string& url, const std::map<std::string, std::string>& headers) override;
    bool removeFromCache(const std::string& url) override;

private:
    double now() const;
    void refreshBuffered();
    void showFrame();

    Engine& engine_;
    std::map<std::string, MediaScript> scripts_;
    MediaScript default_;
    MediaScript script_;
    std::string url_;
    bool active_ = false;
    bool pausedRequest_ = true;
    bool loop_ = false;
    double loadedAt_ = 0;
    double lastPoll_ = 0;
    bool manualBuffered_ = false;
    PlaybackState state_;
    std::vector<BackendEvent> queued_;
    std::vector<std::string> calls_;
    std::vector<std::string> cache_;
    VideoImage image_;
    std::uint64_t version_ = 0;
    long shownFrame_ = -1;
    double volume_ = 100.0;
    bool muted_ = false;
    std::vector<MediaTrack> tracks_;
    std::uint64_t tracksVersion_ = 0;
    bool subtitlesInPicture_ = true;
    std::string subtitleText_;
};

}  // namespace engine::media
