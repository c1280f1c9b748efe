/*
 * Controls one playback component that is looked up lazily: the public operations go through
 * m_Player(), which finds it, caches it and subscribes to its events. Those events pass through
 * DispatchVideoEvent to the virtual OnVideoEvent. The subscription captures this, so it has to end
 * before the object does, which the destructor ensures. The status flags are recomputed from the
 * component whenever they are queried.
 */
#include "feed/BaseMPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

using engine::media::MediaPlayer;
using engine::media::VideoErrorCode;
using engine::media::VideoEventType;

BaseMPlayer::~BaseMPlayer() { Unsubscribe(); }

void BaseMPlayer::Unsubscribe() {
    // The component may be gone already; then so is its event.
    if (MediaPlayer* p = subscribedTo_.get()) p->events().unsubscribe(subscription_);
    subscribedTo_.reset();
    subscription_ = 0;
}

// While nothing is found, every call searches again. When a new component replaces a destroyed
// one, the old subscription is cleared before the new one is stored, so at most one is held.
MediaPlayer* BaseMPlayer::m_Player() {
    if (MediaPlayer* p = _player.get()) return p;
    MediaPlayer* found = object().getComponentInChildren<MediaPlayer>(true);
    _player = found;
    if (found) {
        Unsubscribe();
        subscribedTo_ = found;
        subscription_ = found->events().subscribe([this](MediaPlayer* p, VideoEventType t, VideoErrorCode e) {
            DispatchVideoEvent(p, t, e);
        });
    }
    return found;
}

void BaseMPlayer::DispatchVideoEvent(MediaPlayer* player, VideoEventType eventType, VideoErrorCode errorCode) {
    if (eventType == VideoEventType::Error)
        engine::Log::error("BaseMPlayer==>：" + std::string(engine::media::toString(errorCode)));
    OnVideoEvent(player, eventType, errorCode);
}

bool BaseMPlayer::isOpenMedia() {
    MediaPlayer* p = m_Player();
    _isOpenMedia = p && p->isMediaOpened();
    return _isOpenMedia;
}

bool BaseMPlayer::isPlaying() {
    MediaPlayer* p = m_Player();
    _isPlaying = p && p->isMediaOpened() && p->isPlaying();
    return _isPlaying;
}

// Besides the component's own stall flag, too little buffered media counts as stalled. The measure
// runs from the earliest start to the latest end, gaps included: ranges 0 to 2 and 6 to 8 give 8
// s. With no ranges both ends stay 0, which is below one second and so stalled.
bool BaseMPlayer::isStalled() {
    MediaPlayer* p = m_Player();
    bool stalled = true;  // no component: nothing is buffered
    if (p) {
        stalled = p->isStalled();
        if (!stalled) {
            float earliest = 0, latest = 0;
            auto ranges = p->bufferedRanges();
            if (!ranges.empty()) {
                double lo = ranges.front().start, hi = ranges.front().end;
                for (auto& r : ranges) {
                    lo = std::min(lo, r.start);
                    hi = std::max(hi, r.end);
                }
                earliest = float(lo);
                latest = float(hi);
            }
            stalled = std::fabs(latest - earliest) < 1.0f;
        }
    }
    _isStalled = stalled;
    return _isStalled;
}

void BaseMPlayer::OpenVideo(const std::string& url, bool autoPlay, bool isLoop) {
    // Stored before the component is looked up, so the address is kept even when there is none.
    // CloseMP later uses it to remove the cache entry.
    m_videoUrl = url;
    MediaPlayer* p = m_Player();
    if (!p) {
        engine::Log::warning("BaseMPlayer==>no video playback component under " + object().name());
        return;
    }
    p->setAutoOpen(true);
    p->setLoop(isLoop);
    if (autoPlay) {
        if (p->isMediaOpened() && isOpenMedia() && p->mediaPath() == m_videoUrl) p->play();
        else _isOpenMedia = p->openMedia(m_videoUrl, true);
    } else {
        if (p->isPlaying()) {
            p->pause();
        } else if (p->isMediaOpened() && p->mediaPath() == m_videoUrl) {
            // Already open on its picture (a neighbour that keeps its video
            // across a slide): opening it again would only load it again.
        } else {
            p->openMedia(m_videoUrl, false);
            p->seekToFrame(1, 0);
        }
    }
    if (openCachedMedia && p->supportsMediaCache()) p->addMediaToCache(m_videoUrl);
}

void BaseMPlayer::CloseMP() {
    MediaPlayer* p = m_Player();
    if (p) {
        if (openCachedMedia && p->supportsMediaCache()) p->removeMediaFromCache(m_videoUrl);
        p->closeMedia();
    }
    _isOpenMedia = false;
}

// When no media is open, the component is told to open it instead, with no address passed from
// here.
void BaseMPlayer::PlayVideo() {
    MediaPlayer* p = m_Player();
    if (!p) return;
    if (isOpenMedia()) p->play();
    else p->openMedia(true);
}

void BaseMPlayer::PauseVideo() {
    MediaPlayer* p = m_Player();
    if (p && isOpenMedia()) p->pause();
}

namespace {

// Seconds truncated toward zero into 32 bits; out-of-range and NaN are clamped.
int32_t WholeSeconds(float time) {
    if (std::isnan(time)) return 0;
    // As a float this limit rounds up to 2147483648, so the comparison catches every value too
    // large for 32 bits. Casting such a value would be undefined behaviour.
    if (time >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
    if (time <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(time);
}

// At least two digits, a minus sign before them.
std::string D2(int64_t v) {
    // The 64-bit parameter lets even the smallest 32-bit value be negated without overflow. 5
    // gives "05" and -5 gives "-05".
    std::string digits = std::to_string(v < 0 ? -v : v);
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return v < 0 ? "-" + digits : digits;
}

}  // namespace

// For 3725.9, t is 3725 and hours is 1; the 62 whole minutes less 60 leave 2, and the remainder is
// 5.
std::string BaseMPlayer::GetTimeFormat_hour_minutes_seconds(float time) {
    int64_t t = WholeSeconds(time);
    int64_t hours = t / 3600;
    int64_t minutes = t / 60 - hours * 60;
    int64_t seconds = t % 60;
    return D2(hours) + ":" + D2(minutes) + ":" + D2(seconds);
}

std::string BaseMPlayer::GetTimeFormat_minutes_seconds(float time) {
    int64_t t = WholeSeconds(time);
    return D2(t / 60) + ":" + D2(t % 60);
}
