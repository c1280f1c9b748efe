#pragma once
// What the playback component drives: a decoder and clock behind a small
// command set. The libmpv backend plays real media; the scripted backend
// follows the engine clock and reports what a test tells it to.
//
// Threading: every call is made on the main thread, inside the frame loop,
// and returns without waiting: not on I/O, not on a decoder, not on the
// backend's own threads (a stuck or dead source must never stop a frame).
// Requests (load, seek, pause, ...) are sent and their outcome arrives later
// through poll(); state() is the backend's last known view, updated there.
// The backend owns its threads and everything they touch; destroying it
// also returns at once, its teardown finishing in the background.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/media/VideoEvent.h"
#include "engine/media/VideoImage.h"

namespace engine::render {
class Texture;
}

namespace engine::media {

struct TimeRange {
    double start = 0;
    double end = 0;
    bool operator==(const TimeRange&) const = default;
};

// An audio or subtitle track of the current media.
enum class TrackKind { Audio, Subtitle };
struct MediaTrack {
    TrackKind kind = TrackKind::Audio;
    std::string id;  // the backend's id, as text ("1", "2", ...)
    std::string title, language;
    bool external = false;  // a subtitle file added beside the media
    bool selected = false;
    bool operator==(const MediaTrack&) const = default;
};

struct BackendEvent {
    VideoEventType type;
    VideoErrorCode error = VideoErrorCode::None;
};

// Snapshot of the backend's view of the current media.
struct PlaybackState {
    bool loaded = false;  // metadata known
    bool paused = true;
    bool atEnd = false;    // stopped on the last frame
    bool stalled = false;  // waiting for data
    double time = 0;
    double duration = 0;
    double frameRate = 0;
    int width = 0;
    int height = 0;
    std::vector<TimeRange> buffered;
};

class PlaybackBackend {
public:
    virtual ~PlaybackBackend() = default;

    // Starts loading; the outcome arrives through poll(). False when the
    // request itself could not be made.
    virtual bool load(const std::string& pathOrUrl, bool paused) = 0;
    virtual void unload() = 0;
    virtual void setPaused(bool paused) = 0;
    virtual void setLoop(bool loop) = 0;
    virtual void seek(double seconds) = 0;
    // percent 0..100.
    virtual void setVolume(double percent, bool muted) {}

    // Once per frame: takes in what happened since the last call.
    virtual void poll(std::vector<BackendEvent>& out) = 0;
    virtual const PlaybackState& state() const = 0;

    // The latest picture; the version grows with every new picture (0: none).
    virtual const VideoImage& frame() const = 0;
    virtual std::uint64_t frameVersion() const = 0;

    // Pictures drawn on the GPU: each new one goes straight into every
    // attached texture (made a render target of the picture's size), and
    // frame() reads the latest back only when asked. Attaching draws the
    // current picture at once. A texture that goes away detaches itself.
    virtual bool drawsOnGpu() const { return false; }
    virtual void attachTarget(const std::shared_ptr<render::Texture>& texture) {}
    virtual void detachTarget(const render::Texture* texture) {}

    // Tracks (optional). The list follows the media; tracksVersion() grows
    // with every change of it or of the selection (taken in by poll()). Selecting "no"
    // turns that kind off. A subtitle file is added once the media is
    // open, without being selected. With subtitles in the picture the
    // backend draws them into each picture; without, subtitleText() has the
    // line on screen for the caller to draw.
    virtual const std::vector<MediaTrack>& tracks() const {
        static const std::vector<MediaTrack> none;
        return none;
    }
    virtual std::uint64_t tracksVersion() const { return 0; }
    virtual void selectTrack(TrackKind kind, const std::string& id) {}
    virtual void addSubtitleFile(const std::string& path, const std::string& title, const std::string& language) {}
    virtual void setSubtitlesInPicture(bool on) {}
    virtual std::string subtitleText() const { return {}; }

    // Optional media cache keyed by URL.
    virtual bool supportsMediaCache() const { return false; }
    virtual bool addToCache(const std::string& url, const std::map<std::string, std::string>& headers) { return false; }
    virtual bool removeFromCache(const std::string& url) { return false; }
};

}  // namespace engine::media
