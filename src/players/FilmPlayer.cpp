/*
 * Plays one film and drives its floating panel. OpenPlayer either opens the film's own address or
 * sends its store id through GetVodVideoInfo and the VodLookup coroutine, whose callback opens the
 * address found. Each frame onUpdate settles the view and counts the view once, and onLateUpdate
 * moves the panel and copies the media player's state into its widgets. User actions go through
 * the panel's show method, which restarts the timer that hides it. m_VideoInfo is the shared
 * state: null means no film, and late answers are checked against it.
 */
#include "players/FilmPlayer.h"

#include <algorithm>
#include <cmath>

#include "app/GameSceneManager.h"
#include "app/SceneTransferStation.h"
#include "app/VyrSpaceConfig.h"
#include "ar/VyrViewMode.h"
#include "browse/AssetsResourcesLoad.h"
#include "browse/TransportFailure.h"
#include "content/Enums.h"
#include "content/RootData.h"
#include "content/VyrVideoAPI.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "i18n/VyrSpaceLanguage.h"
#include "local/LibraryStore.h"
#include "players/PlayerDisplay.h"
#include "players/PlayerTexts.h"

using engine::media::MediaPlayer;
using engine::media::VideoErrorCode;
using engine::media::VideoEventType;
using LumoraSpace::VodVideoInfo;

namespace {

constexpr int kViewModeFixed = 1;

// Brings an angle into the range above -180 up to and including 180, so blending towards a small
// target takes the short way: 350 becomes -10 and glides 10 degrees to 0 instead of 350. -180
// itself becomes 180.
float WrapDegrees(float a) {
    while (a > 180.0f) a -= 360.0f;
    while (a <= -180.0f) a += 360.0f;
    return a;
}

}  // namespace

void FilmPlayer::onCreate() {
    m_Player();  // subscribes OnVideoEvent once
    // Fallback pictures are filled in before SwitchDisplayMt below, which hands them to the
    // displays; pictures set by the scene are kept.
    if (PlayerDefaultTexture.empty())
        PlayerDefaultTexture = PlayerDisplay::ToPicture(AssetsResourcesLoad::PlayerDefaultTexture());
    if (PlayerDefaultTexture_3D.empty())
        PlayerDefaultTexture_3D = PlayerDisplay::ToPicture(AssetsResourcesLoad::PlayerDefaultTexture_3D());
    SwitchDisplayMt(0);
    // Filled in when still empty, so a request function set before creation stays in place.
    if (!playInfoRequest) playInfoRequest = LumoraSpace::VyrVideoAPI::IEVodGetPlayInfoRequest;
    if (!browseRequest) browseRequest = LumoraSpace::VyrVideoAPI::IEBrowseVideo;

    // The scene's widgets may outlive the player: reach it through a reference.
    engine::Ref<FilmPlayer> self(this);
    // Turns a member function into a click handler that does nothing once the player is gone. The
    // reference and the member pointer are copied into it, so it does not depend on this
    // function's locals.
    auto call = [self](void (FilmPlayer::*action)()) {
        return [self, action] {
            if (FilmPlayer* p = self.get()) (p->*action)();
        };
    };
    for (auto& area : Button_ShowCanvasVideoControl)
        if (engine::ui::Button* b = area.get())
            b->onClick().subscribe(call(&FilmPlayer::OnClickShowCanvasVideoControl));
    if (engine::ui::Button* b = Button_PlayVideo.get())
        b->onClick().subscribe(call(&FilmPlayer::OnClickButtonPlayVideo));
    if (engine::ui::Slider* s = Slider_PlayProgress.get()) {
        // Press and release are needed separately to tell a drag from playback moving the slider,
        // so the slider gets an event trigger if it has none.
        auto* trigger = s->object().getComponent<engine::ui::EventTrigger>();
        if (!trigger) trigger = s->object().addComponent<engine::ui::EventTrigger>();
        auto down = call(&FilmPlayer::OnSliderDown), up = call(&FilmPlayer::OnSliderUp);
        trigger->addListener(engine::ui::EventTriggerType::PointerDown, [down](engine::ui::BaseEventData&) { down(); });
        trigger->addListener(engine::ui::EventTriggerType::PointerUp, [up](engine::ui::BaseEventData&) { up(); });
    }
    if (engine::ui::Button* b = Button_Minimize.get()) b->onClick().subscribe(call(&FilmPlayer::HidePanel));
    if (engine::ui::Button* b = Button_Quit.get()) b->onClick().subscribe(call(&FilmPlayer::OnClickButtonQuit));
    if (ListStateView* v = stateView.get()) {
        v->onRetry.subscribe(call(&FilmPlayer::RetryVodLookupNow));
        v->Hide();
    }
}

void FilmPlayer::onStart() {
    // Shows the panel and starts its timer before the film is taken over, so the controls are up
    // while the address is still being looked up.
    OnClickShowCanvasVideoControl();
    if (auto video = app::SceneTransferStation<LumoraSpace::DataVideoInfo>::Take()) {
        OpenPlayer(std::move(video));
    } else if (engine::ui::Text* hint = Text_Hint.get()) {
        // Started without a film: say so instead of showing a dead screen.
        hint->setColor(PlayerTexts::kNeutralHintColor);
        hint->setText(PlayerTexts::Get(PlayerTexts::kNoFilm));
    }
}

void FilmPlayer::OpenPlayer(LumoraSpace::VideoInfoRef dataVideoInfo) {
    // A look-up for an earlier film must not open it over this one.
    stopRoutine(vodRoutine_);
    m_VideoInfo = std::move(dataVideoInfo);
    // A null film is a request to clear the player: Init stops the routines and closes the media.
    if (!m_VideoInfo) {
        Init();
        return;
    }
    // Each opening may count one view again, including a second opening of the same film.
    isAddVideoViewNum_ = false;
    if (engine::ui::Text* hint = Text_Hint.get()) hint->setText("");
    if (ListStateView* v = stateView.get()) v->Hide();
    // The displays are switched before the media opens, so the first picture already meets the
    // right material and scale mode.
    SwitchDisplayMt(m_VideoInfo->format_type == int(LumoraSpace::EnumVideoFormat::ThreeDVideo) ? 1 : 0);
    if (m_VideoInfo->vod_videoid.empty()) {
        OpenVideo(m_VideoInfo->video_url, true, false);
        return;
    }
    // The callback keeps its own reference to the film. If m_VideoInfo has moved on by the time
    // the answer comes, the two differ and the answer is dropped.
    LumoraSpace::VideoInfoRef film = m_VideoInfo;
    GetVodVideoInfo(film->vod_videoid, [this, film](const std::optional<VodVideoInfo>& info) {
        // The empty-list test also protects the front() and back() calls below.
        if (film != m_VideoInfo || !info || info->PlayInfoList.empty()) return;
        film->vod_cacheInfo = *info;
        const auto& list = film->vod_cacheInfo.PlayInfoList;
        // A last entry named AUTO wins; otherwise the first entry is taken. A list of SD, HD, AUTO
        // gives AUTO, while SD, HD gives SD.
        const auto& pick = list.back().Definition == "AUTO" ? list.back() : list.front();
        OpenVideo(pick.PlayURL, true, false);
        engine::Log::info("vod_Url：" + list.front().PlayURL);
    });
}

void FilmPlayer::Init() {
    // Stops the panel timer, the look-up and a view count still under way; the two kept handles
    // are then cleared, as their routines are gone.
    stopAllRoutines();
    panelRoutine_ = {};
    vodRoutine_ = {};
    m_VideoInfo.reset();
    CloseMP();
    if (engine::ui::Text* hint = Text_Hint.get()) hint->setText("");
    if (ListStateView* v = stateView.get()) v->Hide();
}

// Index 1 selects side-by-side 3D and every other value the flat picture. May be called again at
// any time, as OpenPlayer does for each film.
void FilmPlayer::SwitchDisplayMt(int displayModeIndex) {
    bool sbs = displayModeIndex == 1;
    for (auto& ref : DisplayUGUIs) {
        PlayerDisplay* d = ref.get();
        if (!d) continue;
        // The display is off while its material, default picture and scale mode change, so it does
        // not run with a mix of old and new settings.
        d->setEnabled(false);
        d->setMaterial(RenderMt[sbs ? 1 : 0]);
        d->setDefaultPicture(sbs ? PlayerDefaultTexture_3D : PlayerDefaultTexture);
        // Side-by-side pictures fill the display, as their halves are squeezed.
        d->setScaleMode(sbs ? engine::media::ScaleMode::Stretch : engine::media::ScaleMode::FitInside);
        d->setEnabled(true);
    }
}

// Runs one look-up at a time: a new call stops the earlier one, whose callback is then never
// called. An empty id is answered with nullopt before this method returns, so a caller must be
// ready for its callback at once.
void FilmPlayer::GetVodVideoInfo(const std::string& vod_videoid, VodCallback done) {
    stopRoutine(vodRoutine_);
    vodRoutine_ = {};
    if (vod_videoid.empty()) {
        engine::Log::info("GetVodVideoUrl==>vod_videoid Null!");
        if (done) done(std::nullopt);
        return;
    }
    vodRoutine_ = startRoutine(VodLookup(vod_videoid, std::move(done)));
}

// The pause in seconds before the next attempt: 0 after the first failure, then 1, 2, 4, 8 and 16,
// and after the seventh 2^5 = 32 is cut to 30. Limiting the exponent to 16 keeps the power small
// however long the failures go on.
float FilmPlayer::VodRetryDelay(int failures) {
    if (failures <= 1) return 0.0f;
    return std::min(30.0f, std::ldexp(1.0f, std::min(failures - 2, 16)));
}

void FilmPlayer::ShowLookupFailure(LoadFailure why, long httpStatus, float retryIn) {
    if (ListStateView* v = stateView.get())
        v->ShowFailed(ListStateView::Text(ListStateView::kFilmFailed, "Couldn't load this film"), why, httpStatus,
                      retryIn);
}

// Repeats the request until the transport delivers an answer, then calls done once and ends.
// Transport failures are retried without limit and never reach the callback; stopping the routine
// is the way to give up. The id is taken by value because the coroutine outlives the caller's
// argument.
engine::Routine FilmPlayer::VodLookup(std::string vod_videoid, VodCallback done) {
    vodFailures_ = 0;
    for (;;) {
        // These start out as a failure, so a request that ends without calling back counts as
        // unreachable and is tried again.
        int code = 0;
        std::optional<std::string> text;
        LoadFailure why = LoadFailure::Unreachable;
        long status = 0;
        std::string cause;
        // The callback writes to this coroutine's locals by reference, which works because they
        // stay alive while the request is awaited.
        co_await playInfoRequest(vod_videoid, LumoraSpace::ToString(LumoraSpace::VodFormat::m3u8),
                                 [&](int c, const std::optional<std::string>& t) {
                                     code = c;
                                     text = t;
                                     if (const auto* o = LumoraSpace::VyrVideoAPI::CurrentOutcome())
                                         cause = " [" + o->endpoint + ": " + o->Cause() + "]";
                                     if (c != 1) {
                                         TransportFailure failure = TransportFailureOf(c);
                                         why = failure.why;
                                         status = failure.httpStatus;
                                     }
                                 });
        // Code 1 means that the transport delivered a reply; whether the store found the film is a
        // separate question, answered by root.code.
        if (code == 1) {
            vodFailures_ = 0;
            if (ListStateView* v = stateView.get()) v->Hide();
            LumoraSpace::RootData<VodVideoInfo> root;
            bool read = text && LumoraSpace::FromJson(*text, root);
            // A reply that cannot be parsed or carries another code than 200 ends the look-up with
            // nullopt. It is not retried, unlike a transport failure.
            if (read && root.code == 200) {
                if (done) done(root.data);
            } else {
                engine::Log::warning("GetVodVideoUrl==>" + text.value_or(""));
                if (done) done(std::nullopt);
            }
            co_return;
        }
        engine::Log::error("GetVodVideoUrl==>" + LumoraSpace::TransportCodeName(code) + cause);
        ++vodFailures_;
        // Cleared before the pause, so a retry asked for during an earlier pause or during the
        // request does not cut this one short.
        vodRetryNow_ = false;
        // One attempt per frame at most, so a transport that fails inside the call cannot spin.
        co_await engine::NextFrame{};
        const float due = float(engine().time().time()) + VodRetryDelay(vodFailures_);
        // Counts down frame by frame, so the shown time stays current and a retry request is
        // noticed on the next frame. After the first failure the delay is 0 and the loop ends at
        // once.
        for (;;) {
            const float left = due - float(engine().time().time());
            if (left <= 0 || vodRetryNow_) break;
            ShowLookupFailure(why, status, left);
            co_await engine::NextFrame{};
        }
        // The pause is over and the next request follows directly, so a negative time is passed in
        // place of a countdown.
        ShowLookupFailure(why, status, -1.0f);
    }
}

bool FilmPlayer::isVodLookupRunning() const { return isRunning(vodRoutine_); }

// An explicitly set source takes precedence over the view-mode component, and 0 is returned when
// neither exists.
int FilmPlayer::ViewMode() const {
    if (viewModeSource) return viewModeSource();
    // Read, never create: a scene without the view mode keeps its view.
    return VyrViewMode::hasInstance() ? int(VyrViewMode::instance()->m_ViewMode) : 0;
}

void FilmPlayer::onUpdate() {
    // Undecided (0) keeps the current view.
    if (int mode = ViewMode()) isFixedView = mode == kViewModeFixed;
    // The two canvases are switched from the same flag, so exactly one of the view poses is active
    // at a time.
    if (engine::ui::Canvas* c = Canvas_FixedView.get()) c->object().setActive(isFixedView);
    if (engine::ui::Canvas* c = Canvas_VRView.get()) c->object().setActive(!isFixedView);

    // Playing is asked for at open; a view counts once the film is loaded and running.
    MediaPlayer* mp = m_Player();
    if (m_VideoInfo && !isAddVideoViewNum_ && isPlaying() && mp && mp->isMediaReady()) {
        // Set before the request goes out, so the following frames do not send it again; a failed
        // request is therefore not repeated for this opening.
        isAddVideoViewNum_ = true;
        AddVideoViewNum();
    }
}

void FilmPlayer::AddVideoViewNum() {
    if (!m_VideoInfo || !browseRequest) return;
    VyrSpaceConfig* config = VyrSpaceConfig::instance();
    // Without a configuration the view is still reported, with an empty token.
    std::string token = config ? config->m_localToken() : std::string();
    startRoutine(browseRequest(token, m_VideoInfo->id, [](int, const std::optional<std::string>&) {}));
}

void FilmPlayer::onLateUpdate() { RefreshCanvasVideoControl(); }

void FilmPlayer::RefreshCanvasVideoControl() {
    // The frame time serves as the share of the remaining way covered in this frame, so the panel
    // slows down as it nears its pose. At 0.02 s a panel at y = -8 heading for -3 moves 2% of 5,
    // to -7.9. The upper limit of 1 keeps a frame longer than a second from overshooting the
    // target.
    float f = std::clamp(float(engine().time().deltaTime()), 0.0f, 1.0f);
    if (engine::ui::Canvas* panel = Canvas_VideoControl.get()) {
        engine::Transform& t = panel->transform();
        glm::vec3 p = t.position();
        // Depth is left as the scene set it; x is drawn to the centre and y to the height of the
        // current view.
        glm::vec3 targetPos(0.0f, isFixedView ? -3.0f : -8.0f, p.z);
        t.setPosition(glm::mix(p, targetPos, f));
        glm::vec3 e = t.eulerAngles();
        // Angles are wrapped before blending, or a tilt read as 359 degrees would swing almost a
        // full turn to reach 0.
        e = {WrapDegrees(e.x), WrapDegrees(e.y), WrapDegrees(e.z)};
        glm::vec3 targetAngles(isFixedView ? 0.0f : 30.0f, 0.0f, 0.0f);
        t.setEulerAngles(glm::mix(e, targetAngles, f));
    }

    // The title, icon, progress and buffer are left alone while the panel is hidden and catch up
    // on the first frame it is shown.
    if (isPanelShown()) {
        if (engine::ui::Text* title = Text_VideoTitle.get()) title->setText(m_VideoInfo ? m_VideoInfo->title : "");
        RefreshUIPlayPause(m_VideoInfo && isOpenMedia() && isPlaying());
        MediaPlayer* mp = m_Player();
        // During a drag the slider belongs to the user; writing the playback position here would
        // pull the handle away. With a film that is neither finished nor ready, the last values
        // stay.
        if (!IsSliderPlayProgress) {
            if (!m_VideoInfo) RefreshUIPlayDurationAndProgress(0, 0);
            else if (mp && mp->isFinished())
                RefreshUIPlayDurationAndProgress(float(mp->duration()), float(mp->duration()));
            else if (mp && mp->isMediaReady())
                // Paused too: a seek shows at once (the position reads the pending seek).
                RefreshUIPlayDurationAndProgress(float(mp->currentTime()), float(mp->duration()));
        }
        // Uses the farthest end among the buffered ranges, ignoring gaps between them, and stops
        // at 0.9. With 90 of 120 seconds buffered the fill is 0.75; at 115 it would be 0.96 and is
        // held at 0.9. An unknown duration gives 0.
        if (engine::ui::Image* buffer = Image_Buffer.get()) {
            float fill = 0;
            if (mp && mp->duration() > 0) {
                double latest = 0;
                for (const auto& r : mp->bufferedRanges()) latest = std::max(latest, r.end);
                fill = float(latest / mp->duration());
            }
            buffer->setFillAmount(std::clamp(fill, 0.0f, 0.9f));
        }
    }

    // Outside the panel check, so stalling is visible with the panel hidden. The fill grows by the
    // frame time, about one round per second, and drops to 0 on reaching 1.
    if (engine::ui::Image* spinner = Image_IsBuffering.get()) {
        if (isOpenMedia() && !isLoadError && isStalled()) {
            float fill = spinner->fillAmount() + float(engine().time().deltaTime());
            spinner->setFillAmount(fill >= 1.0f ? 0.0f : fill);
        } else {
            spinner->setFillAmount(0.0f);
        }
    }
}

// A duration of zero or less puts the slider at 0 instead of dividing by it, and a time past the
// end is held at 1. For 30 of 120 seconds the slider stands at 0.25.
void FilmPlayer::RefreshUIPlayDurationAndProgress(float videoCurrentTime, float videoDuration) {
    float ratio = videoDuration > 0 ? videoCurrentTime / videoDuration : 0.0f;
    float value = (videoDuration <= 0 || ratio < 0) ? 0.0f : std::min(ratio, 1.0f);
    // Set without notifying, so that showing the position is not taken for a user's change.
    if (engine::ui::Slider* s = Slider_PlayProgress.get()) s->setValueWithoutNotify(value);
    if (engine::ui::Text* t = Text_PlayTimeDuration.get())
        t->setText(GetTimeFormat_hour_minutes_seconds(videoCurrentTime) + " / " +
                   GetTimeFormat_hour_minutes_seconds(videoDuration));
}

void FilmPlayer::RefreshUIPlayPause(bool isPlay) {
    engine::ui::Image* icon = Image_PlayPause.get();
    if (!icon) return;
    const engine::ui::SpritePtr& wanted = videoPlayPauseSprite[isPlay ? 0 : 1];
    // Called each frame the panel is up, so the sprite is set just when it differs.
    if (icon->sprite() != wanted) icon->setSprite(wanted);
}

bool FilmPlayer::isPanelShown() const {
    engine::ui::Canvas* c = Canvas_VideoControl.get();
    return c && c->object().activeSelf();
}

// Each call replaces the running timer, giving the panel a full new period; without the stop, an
// older timer would hide it early.
void FilmPlayer::OnClickShowCanvasVideoControl() {
    if (engine::ui::Canvas* c = Canvas_VideoControl.get()) c->object().setActive(true);
    stopRoutine(panelRoutine_);
    panelRoutine_ = startRoutine(PanelTimer());
}

// Suited to being called every frame: it moves the time stamp that PanelTimer checks and starts a
// new timer just when the panel is hidden or no timer runs.
void FilmPlayer::KeepPanelShown() {
    panelKeptAt_ = engine().time().time();
    if (!isPanelShown() || !isRunning(panelRoutine_)) OnClickShowCanvasVideoControl();
}

// A film without an id also gives an empty key, so callers must treat empty as having no stored
// entry.
std::string FilmPlayer::StoreKey() const {
    return m_VideoInfo && !m_VideoInfo->id.empty() ? LibraryStore::KeyForVideoId(m_VideoInfo->id) : std::string();
}

engine::Routine FilmPlayer::PanelTimer() {
    // The fixed wait comes first, then the wait for the last KeepPanelShown call. Shown at second
    // 10 and kept at 14, the panel passes the first wait at 16 and hides at 20.
    co_await engine::WaitSeconds{kPanelSeconds};
    while (engine().time().time() - panelKeptAt_ < kPanelSeconds) co_await engine::NextFrame{};
    // At the end the panel stays, with its button to start over.
    if (!isAtEnd()) HidePanel();
}

// True implies that both a film and a media player exist, which OnClickButtonPlayVideo relies on
// when it seeks without a null check.
bool FilmPlayer::isAtEnd() {
    MediaPlayer* mp = m_Player();
    return m_VideoInfo && mp && mp->isFinished();
}

// Leaves the timer running: it would merely hide the panel again, and the next showing replaces
// it.
void FilmPlayer::HidePanel() {
    if (engine::ui::Canvas* c = Canvas_VideoControl.get()) c->object().setActive(false);
}

void FilmPlayer::OnSliderDown() {
    // Stops RefreshCanvasVideoControl from moving the slider until OnSliderUp clears the flag.
    IsSliderPlayProgress = true;
    OnClickShowCanvasVideoControl();
}

void FilmPlayer::OnSliderUp() {
    IsSliderPlayProgress = false;
    MediaPlayer* mp = m_Player();
    engine::ui::Slider* s = Slider_PlayProgress.get();
    // The slider value is a share of the duration, so 0.25 of a 120-second film seeks to second
    // 30. Seeking waits for the release, so a drag causes one seek instead of many.
    if (mp && s) mp->seek(mp->duration() * double(s->value()));
    // Playback starts after the seek even if the film was paused before the drag.
    PlayVideo();
}

void FilmPlayer::OnClickButtonPlayVideo() {
    MediaPlayer* mp = m_Player();
    // Playing is tested first, then the end, so a finished film that no longer plays starts over
    // rather than resuming at its last picture.
    if (isPlaying()) {
        PauseVideo();
    } else if (isAtEnd()) {
        mp->seek(0);  // from the beginning, whatever the backend does at its end
        PlayVideo();
    } else {
        PlayVideo();
    }
    OnClickShowCanvasVideoControl();
}

void FilmPlayer::OnClickButtonQuit() {
    GameSceneManager::LoadSceneAsync(LumoraSpace::ToString(LumoraSpace::EnumSceneName::VyrSpace));
}

void FilmPlayer::OnBACK() {
    // The quit button hides with the panel; back still leaves.
    if (engine::ui::Button* b = Button_Quit.get()) b->onClick().invoke();
    else OnClickButtonQuit();
}

void FilmPlayer::OnHOME() { OnClickButtonQuit(); }

// Any event other than an error counts as a sign that the media works again and clears both the
// error flag and the hint.
void FilmPlayer::OnVideoEvent(MediaPlayer*, VideoEventType eventType, VideoErrorCode) {
    engine::ui::Text* hint = Text_Hint.get();
    if (eventType == VideoEventType::Error) {
        // Also switches off the buffering spinner, which RefreshCanvasVideoControl would otherwise
        // keep turning beside the error text.
        isLoadError = true;
        if (hint) {
            hint->setColor({1, 0, 0, 1});
            hint->setText(PlayerTexts::Get(PlayerTexts::kLoadError));
        }
        return;
    }
    isLoadError = false;
    if (hint) hint->setText("");
    // The end: the panel comes up on the last picture and stays.
    if (eventType == VideoEventType::FinishedPlaying && m_VideoInfo) {
        // The timer is stopped before the panel is shown, so no earlier countdown is left to hide
        // it. Without a film, as after Init, a late end event leaves the panel as it is.
        stopRoutine(panelRoutine_);
        panelRoutine_ = {};
        if (engine::ui::Canvas* c = Canvas_VideoControl.get()) c->object().setActive(true);
    }
}
