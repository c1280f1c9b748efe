#pragma once
// Base of the online players: wraps the video playback component found on the
// player's own object or below it, with open/play/pause/close, three status
// flags refreshed on every read, the component's event stream and the two
// time formats of the player UIs.
//
// Events: the base's error line is written before OnVideoEvent runs, so an
// override behaves the same whether or not it calls the base first.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/media/MediaPlayer.h"

class BaseMPlayer : public engine::Component {
public:
    ~BaseMPlayer() override;

    std::string m_videoUrl;

    // The playback component, looked up (and subscribed to) on first use and
    // again if it was destroyed. Null when there is none.
    engine::media::MediaPlayer* m_Player();

    bool isOpenMedia();
    bool isPlaying();
    bool isStalled();

    // autoPlay: plays url (resumes it when it is the open media). Otherwise
    // pauses what plays, leaves url alone when it is open already, and else
    // opens it paused on its first frame.
    void OpenVideo(const std::string& url, bool autoPlay, bool isLoop);
    void CloseMP();
    void PlayVideo();
    void PauseVideo();

    virtual void OnVideoEvent(engine::media::MediaPlayer* player, engine::media::VideoEventType eventType,
                              engine::media::VideoErrorCode errorCode) {}

    // "01:02:05" for 3725.9 s; hours may pass two digits.
    static std::string GetTimeFormat_hour_minutes_seconds(float time);
    // "62:05" for 3725.9 s; minutes are not reduced to hours.
    static std::string GetTimeFormat_minutes_seconds(float time);

protected:
    bool openCachedMedia = false;

private:
    void DispatchVideoEvent(engine::media::MediaPlayer* player, engine::media::VideoEventType eventType,
                            engine::media::VideoErrorCode errorCode);
    void Unsubscribe();

    engine::Ref<engine::media::MediaPlayer> _player;
    bool _isOpenMedia = false;
    bool _isPlaying = false;
    bool _isStalled = false;
    engine::Ref<engine::media::MediaPlayer> subscribedTo_;
    engine::SubscriptionId subscription_ = 0;
};
