/*
 * Simulates a player without decoding: time comes from the engine's unscaled clock and behaviour
 * from a script looked up by source. Requests change the state and append to a call log, while the
 * events they cause wait in a queue. Each poll finishes a due load, advances the playback time,
 * then hands over the queue in order. Seeking and advancing both refresh the buffered range and
 * the picture, so these follow the same time value.
 */
#include "engine/media/ScriptedBackend.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/Engine.h"

namespace engine::media {

ScriptedBackend::ScriptedBackend(Engine& engine) : engine_(engine) {}

double ScriptedBackend::now() const { return engine_.time().unscaledTime(); }

void ScriptedBackend::raiseEvent(VideoEventType type, VideoErrorCode error) { queued_.push_back({type, error}); }

// The flag is stored even before the media is loaded, but an event is queued only for a real
// change on loaded media.
void ScriptedBackend::setStalled(bool stalled) {
    if (stalled != state_.stalled && state_.loaded)
        queued_.push_back({stalled ? VideoEventType::Stalled : VideoEventType::Unstalled});
    state_.stalled = stalled;
}

void ScriptedBackend::setBuffered(std::vector<TimeRange> ranges) {
    // Stops refreshBuffered() from overwriting the given ranges; the next load lifts this.
    manualBuffered_ = true;
    state_.buffered = std::move(ranges);
}

int ScriptedBackend::loadCount() const {
    return int(std::count_if(calls_.begin(), calls_.end(),
                             [](const std::string& c) { return c.rfind("load ", 0) == 0; }));
}

bool ScriptedBackend::load(const std::string& pathOrUrl, bool paused) {
    calls_.push_back("load " + pathOrUrl + (paused ? " paused" : " playing"));
    auto it = scripts_.find(pathOrUrl);
    // The script is copied, so changing the registered one later does not affect this load.
    script_ = it != scripts_.end() ? it->second : default_;
    url_ = pathOrUrl;
    active_ = true;
    pausedRequest_ = paused;
    loadedAt_ = now();
    lastPoll_ = loadedAt_;
    manualBuffered_ = false;
    // No real frame has index -1, so the first showFrame() after a load makes a new picture even
    // for frame 0.
    shownFrame_ = -1;
    state_ = PlaybackState{};
    state_.paused = paused;
    return true;
}

void ScriptedBackend::unload() {
    calls_.push_back("unload");
    active_ = false;
    state_ = PlaybackState{};
}

void ScriptedBackend::setPaused(bool paused) {
    calls_.push_back(paused ? "pause" : "play");
    // Before loading completes no Started is queued here; poll() sends it after Opened, using the
    // last requested pause state.
    if (state_.paused && !paused && state_.loaded) queued_.push_back({VideoEventType::Started});
    state_.paused = paused;
    pausedRequest_ = paused;
}

void ScriptedBackend::setLoop(bool loop) {
    calls_.push_back(loop ? "loop on" : "loop off");
    loop_ = loop;
}

void ScriptedBackend::seek(double seconds) {
    std::ostringstream line;
    line << "seek " << seconds;
    calls_.push_back(line.str());
    if (!state_.loaded) return;
    state_.time = std::clamp(seconds, 0.0, script_.duration);
    // Only the end mark is cleared. Media that finished is still paused and needs setPaused(false)
    // to run again.
    state_.atEnd = false;
    refreshBuffered();
    showFrame();
    queued_.push_back({VideoEventType::SeekDone});
}

void ScriptedBackend::refreshBuffered() {
    if (manualBuffered_) return;
    state_.buffered.clear();
    // A negative bufferAhead means everything is buffered. With duration 10 and bufferAhead 5,
    // time 2 gives 0 to 7 and time 8 gives 0 to 10.
    double end = script_.bufferAhead < 0 ? script_.duration
                                         : std::min(script_.duration, state_.time + script_.bufferAhead);
    if (end > 0) state_.buffered.push_back({0, end});
}

void ScriptedBackend::showFrame() {
    // The small addend keeps rounding from losing a frame: 0.29 * 100 comes out just under 29 and
    // would floor to 28.
    long index = script_.frameRate > 0 ? long(std::floor(state_.time * script_.frameRate + 1e-9)) : 0;
    if (index == shownFrame_) return;
    shownFrame_ = index;
    // A flat picture whose red channel tells the frame apart.
    image_ = VideoImage::filled(script_.width, script_.height, std::uint8_t(index & 0xff), 64, 128);
    ++version_;
}

void ScriptedBackend::poll(std::vector<BackendEvent>& out) {
    double t = now();
    double dt = t - lastPoll_;
    lastPoll_ = t;
    if (active_ && !state_.loaded && t - loadedAt_ >= script_.loadDelay) {
        if (script_.failWith != VideoErrorCode::None) {
            // Going inactive makes the failure be reported once rather than on every later poll.
            active_ = false;
            state_ = PlaybackState{};
            queued_.push_back({VideoEventType::Error, script_.failWith});
        } else {
            state_.loaded = true;
            state_.duration = script_.duration;
            state_.frameRate = script_.frameRate;
            state_.width = script_.width;
            state_.height = script_.height;
            state_.paused = pausedRequest_;
            refreshBuffered();
            showFrame();
            queued_.push_back({VideoEventType::Opened});
            if (!state_.paused) queued_.push_back({VideoEventType::Started});
            // The time spent loading must not count as playback, so media opens at time 0 and
            // first advances on a later poll.
            dt = 0;
        }
    }
    if (active_ && state_.loaded && !state_.paused && !state_.atEnd && !state_.stalled && dt > 0) {
        state_.time += dt;
        if (state_.time >= script_.duration) {
            if (loop_ && script_.duration > 0) {
                // Keeps the overshoot: with duration 10, reaching 10.2 continues at 0.2.
                state_.time = std::fmod(state_.time, script_.duration);
            } else {
                state_.time = script_.duration;
                state_.atEnd = true;
                state_.paused = true;
                queued_.push_back({VideoEventType::FinishedPlaying});
            }
        }
        refreshBuffered();
        showFrame();
    }
    out.insert(out.end(), queued_.begin(), queued_.end());
    queued_.clear();
}

bool ScriptedBackend::addToCache(const std::string& url, const std::map<std::string, std::string>&) {
    // Adding a URL twice keeps one entry, so a single removal is enough.
    if (std::find(cache_.begin(), cache_.end(), url) == cache_.end()) cache_.push_back(url);
    return true;
}

bool ScriptedBackend::removeFromCache(const std::string& url) {
    auto it = std::find(cache_.begin(), cache_.end(), url);
    if (it == cache_.end()) return false;
    cache_.erase(it);
    return true;
}

void ScriptedBackend::setTracks(std::vector<MediaTrack> tracks) {
    tracks_ = std::move(tracks);
    ++tracksVersion_;
}

void ScriptedBackend::selectTrack(TrackKind kind, const std::string& id) {
    calls_.push_back(std::string("track ") + (kind == TrackKind::Audio ? "audio " : "sub ") + id);
    // An id that matches no track, such as "no", deselects all of that kind and leaves the other
    // kind alone.
    for (MediaTrack& t : tracks_)
        if (t.kind == kind) t.selected = t.id == id;
    ++tracksVersion_;
}

void ScriptedBackend::addSubtitleFile(const std::string& path, const std::string& title, const std::string& language) {
    calls_.push_back("sub-add " + path);
    int next = 1;
    // Takes one more than the highest subtitle id, so ids 1 and 3 give 4. Subtitle ids must start
    // with a number, as std::stoi throws otherwise.
    for (const MediaTrack& t : tracks_)
        if (t.kind == TrackKind::Subtitle) next = std::max(next, std::stoi(t.id) + 1);
    tracks_.push_back({TrackKind::Subtitle, std::to_string(next), title, language, true, false});
    ++tracksVersion_;
}

}  // namespace engine::media
