/*
 * Sits between callers and a PlaybackBackend: playback requests are checked against opened_ and
 * passed on, while state queries read back from the backend. Seeks asked for by callers are parked
 * in pendingSeek_ and sent from onLateUpdate once the media is loaded. pump, run by onUpdate,
 * pushes volume changes, polls for events and raises them. The backend may be absent until the
 * first open or cache request, and is gone again after onDestroy, hence the repeated tests for it.
 */
#include "engine/media/MediaPlayer.h"

#include "engine/platform/Platform.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/media/MediaSettings.h"
#include "engine/media/MpvBackend.h"

namespace engine::media {

MediaPlayer::MediaPlayer(std::unique_ptr<PlaybackBackend> backend) : backend_(std::move(backend)) {}

MediaPlayer::~MediaPlayer() = default;

// Creation is tried once: backendFailed_ keeps later calls from repeating a failed start and its
// log line. Options set before the backend existed are replayed into the new one.
bool MediaPlayer::ensureBackend() {
    if (backend_) return true;
    if (backendFailed_) return false;
    backend_ = MpvBackend::create(MediaSettings::current());
    if (!backend_) {
        backendFailed_ = true;
        Log::error("MediaPlayer==>the video decoder could not be started");
        return false;
    }
    backend_->setLoop(loop_);
    applyVolume();
    if (!subtitlesInPicture_) backend_->setSubtitlesInPicture(false);
    return true;
}

// The raw setting is remembered and only the sent value is clamped: a volume of 150 goes out as
// 100, and the next frame sees 150 unchanged and sends nothing.
void MediaPlayer::applyVolume() {
    const MediaSettings& s = MediaSettings::current();
    if (!backend_ || (s.volume == appliedVolume_ && s.muted == appliedMute_)) return;
    appliedVolume_ = s.volume;
    appliedMute_ = s.muted;
    backend_->setVolume(s.volume < 0 ? 0 : s.volume > 100 ? 100 : s.volume, s.muted);
}

void MediaPlayer::setLoop(bool loop) {
    loop_ = loop;
    if (backend_) backend_->setLoop(loop);
}

bool MediaPlayer::openMedia(const std::string& pathOrUrl, bool autoStart) {
    path_ = pathOrUrl;
    return openMedia(autoStart);
}

// State is cleared before the first check, so a failed open leaves opened_ false and no seek
// queued.
bool MediaPlayer::openMedia(bool autoStart) {
    pendingSeek_.reset();
    sawFrame_ = false;
    opened_ = false;
    if (path_.empty()) {
        Log::warning("MediaPlayer==>no media path to open");
        return false;
    }
    if (!ensureBackend()) return false;
    backend_->setLoop(loop_);
    // Device folders ("/sdcard/...") live where the platform keeps them.
    if (!backend_->load(Platform::mapDevicePath(path_), !autoStart)) {
        Log::warning("MediaPlayer==>could not open " + path_);
        return false;
    }
    opened_ = true;
    // hasFrame wants a version above this one: if the backend stands at 7 here, picture 7 does not
    // count for the new media and 8 does.
    openedAtVersion_ = backend_->frameVersion();
    return true;
}

// opened_ drops before Closed is raised, so a handler sees a closed player and its own closeMedia
// call ends at the guard.
void MediaPlayer::closeMedia() {
    pendingSeek_.reset();
    sawFrame_ = false;
    if (!opened_) return;
    opened_ = false;
    if (backend_) backend_->unload();
    raise(VideoEventType::Closed);
}

void MediaPlayer::play() {
    if (!opened_ || !backend_) return;
    // Playing again from the last frame starts over, as a play button should.
    if (backend_->state().atEnd && !pendingSeek_) backend_->seek(0);
    backend_->setPaused(false);
}

void MediaPlayer::pause() {
    if (!opened_ || !backend_) return;
    backend_->setPaused(true);
}

// NaN and infinities are ignored and negatives become 0. The upper limit waits for onLateUpdate,
// since the duration may still be unknown. Frame -1 marks a target given in seconds.
void MediaPlayer::seek(double seconds) {
    if (!opened_ || !std::isfinite(seconds)) return;
    pendingSeek_ = PendingSeek{seconds < 0 ? 0 : seconds, -1, 0};
}

void MediaPlayer::seekToFrame(int frame, double frameRate) {
    if (!opened_) return;
    pendingSeek_ = PendingSeek{0, frame < 0 ? 0 : frame, frameRate > 0 ? frameRate : 0};
}

bool MediaPlayer::isMediaReady() const { return opened_ && backend_ && backend_->state().loaded; }

bool MediaPlayer::isPlaying() const {
    return opened_ && backend_ && !backend_->state().paused && !backend_->state().atEnd;
}

bool MediaPlayer::isPaused() const { return opened_ && !isPlaying(); }

bool MediaPlayer::isFinished() const { return opened_ && backend_ && backend_->state().atEnd; }

bool MediaPlayer::isStalled() const {
    if (!opened_ || !backend_) return false;
    // Still loading counts as waiting for data.
    return backend_->state().stalled || !backend_->state().loaded;
}

// A queued seek is reported as the current position, so a slider does not jump back before the
// seek is sent. Frame 60 at 24 per second gives 2.5; with no known rate the backend's time is
// used.
double MediaPlayer::currentTime() const {
    if (!opened_ || !backend_) return 0;
    if (pendingSeek_) {
        if (pendingSeek_->frame < 0) return pendingSeek_->seconds;
        double rate = pendingSeek_->frameRate > 0 ? pendingSeek_->frameRate : backend_->state().frameRate;
        if (rate > 0) return pendingSeek_->frame / rate;
    }
    return backend_->state().time;
}

double MediaPlayer::duration() const { return isMediaReady() ? backend_->state().duration : 0; }
double MediaPlayer::frameRate() const { return isMediaReady() ? backend_->state().frameRate : 0; }
int MediaPlayer::videoWidth() const { return isMediaReady() ? backend_->state().width : 0; }
int MediaPlayer::videoHeight() const { return isMediaReady() ? backend_->state().height : 0; }

std::vector<TimeRange> MediaPlayer::bufferedRanges() const {
    if (!opened_ || !backend_) return {};
    return backend_->state().buffered;
}

TimeRange MediaPlayer::seekableRange() const { return TimeRange{0, duration()}; }

const VideoImage& MediaPlayer::frame() const {
    static const VideoImage none;
    return backend_ ? backend_->frame() : none;
}

std::uint64_t MediaPlayer::frameVersion() const { return backend_ ? backend_->frameVersion() : 0; }

void MediaPlayer::attachPictureTarget(const std::shared_ptr<render::Texture>& texture) {
    if (backend_ && texture) backend_->attachTarget(texture);
}

void MediaPlayer::detachPictureTarget(const render::Texture* texture) {
    if (backend_) backend_->detachTarget(texture);
}

bool MediaPlayer::supportsMediaCache() const { return backend_ ? backend_->supportsMediaCache() : false; }

bool MediaPlayer::addMediaToCache(const std::string& url, const std::map<std::string, std::string>& headers) {
    return ensureBackend() && backend_->supportsMediaCache() && backend_->addToCache(url, headers);
}

bool MediaPlayer::removeMediaFromCache(const std::string& url) {
    return backend_ && backend_->supportsMediaCache() && backend_->removeFromCache(url);
}

void MediaPlayer::onStart() {
    if (autoOpen_ && !opened_ && !path_.empty()) openMedia(true);
}

void MediaPlayer::onUpdate() { pump(); }

void MediaPlayer::pump() {
    if (!backend_) return;
    applyVolume();
    scratch_.clear();
    backend_->poll(scratch_);
    // Handlers may open, close or destroy: work on a copy.
    auto events = std::move(scratch_);
    scratch_.clear();
    for (const BackendEvent& e : events) {
        // Whatever a closed media still reports is stale.
        if (!opened_) continue;
        if (e.type == VideoEventType::Error) {
            opened_ = false;
            pendingSeek_.reset();
        }
        raise(e.type, e.error);
    }
    // backend_ is tested again because a handler above may have led to onDestroy. The flag is set
    // before raising, so a handler that opens other media resets it for that media's own first
    // picture.
    if (!sawFrame_ && hasFrame() && backend_ && backend_->state().loaded) {
        sawFrame_ = true;
        raise(VideoEventType::FirstFrame);
    }
}

// Until the media is loaded the seek stays queued across frames. Frame 250 at 25 per second
// becomes 10 s, cut to 8 if the media lasts 8 s; an unknown rate gives 0, and a duration of 0 sets
// no upper limit.
void MediaPlayer::onLateUpdate() {
    if (!pendingSeek_ || !backend_ || !backend_->state().loaded) return;
    double target = pendingSeek_->seconds;
    if (pendingSeek_->frame >= 0) {
        double rate = pendingSeek_->frameRate > 0 ? pendingSeek_->frameRate : backend_->state().frameRate;
        target = rate > 0 ? pendingSeek_->frame / rate : 0;
    }
    double d = backend_->state().duration;
    if (d > 0 && target > d) target = d;
    pendingSeek_.reset();
    backend_->seek(target);
}

// Handlers are dropped before the backend goes, and no Closed event is raised.
void MediaPlayer::onDestroy() {
    events_.clear();
    backend_.reset();
    opened_ = false;
}

void MediaPlayer::raise(VideoEventType type, VideoErrorCode error) { events_.invoke(this, type, error); }

// Tracks: handed straight to the backend, which works asynchronously.
const std::vector<MediaTrack>& MediaPlayer::tracks() const {
    static const std::vector<MediaTrack> none;
    return backend_ ? backend_->tracks() : none;
}

void MediaPlayer::selectTrack(TrackKind kind, const std::string& id) {
    if (backend_ && opened_) backend_->selectTrack(kind, id);
}

void MediaPlayer::addSubtitleFile(const std::string& path, const std::string& title, const std::string& language) {
    if (backend_ && opened_) backend_->addSubtitleFile(path, title, language);
}

// Remembered as well as forwarded, so that ensureBackend can apply it to a backend created later.
void MediaPlayer::setSubtitlesInPicture(bool on) {
    subtitlesInPicture_ = on;
    if (backend_) backend_->setSubtitlesInPicture(on);
}

}  // namespace engine::media
