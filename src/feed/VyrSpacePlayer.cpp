/*
 * Drives one feed page: it takes a video record, finds an address to play and keeps the overlay in
 * step with playback. RefreshInfo is the way in; it opens the record's own address, a cached
 * definition list, or a list fetched by a look-up routine that is then stored in the record. From
 * there onUpdate counts the view, refreshes the button, slider and stall indicator, and pauses a
 * page that is not the current one. Look-up, like, download and badge routines each have a handle,
 * so one can be stopped without the others. Init stops them and empties the page.
 */
#include "feed/VyrSpacePlayer.h"

#include <cmath>
#include <cstdio>

#include "app/Debug.h"
#include "app/GameHintManager.h"
#include "app/VyrSpaceConfig.h"
#include "content/JsonRecord.h"
#include "content/RootData.h"
#include "content/VyrSpaceData.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/media/DisplaySurface.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/RectTransform.h"
#include "feed/IVideoLikeListener.h"
#include "feed/VyrSpacePlayerManager.h"
#include "feed/VyrSpacePlayerSlideCtrl.h"
#include "tools/ToolFileProcess.h"
#include "browse/ClassUserImg.h"
#include "tools/ToolMD5.h"

using engine::media::VideoErrorCode;
using engine::media::VideoEventType;
using LumoraSpace::DataVideoInfo;
using LumoraSpace::RootData;
using LumoraSpace::VideoInfoRef;
using LumoraSpace::VodVideoInfo;

namespace {

const glm::vec4 kClear{0, 0, 0, 0};
const glm::vec4 kWhite{1, 1, 1, 1};

// Null while no config exists; Token and UserIsLogin below turn that into an empty token and "not
// logged in".
VyrSpaceConfig* Config() { return VyrSpaceConfig::hasInstance() ? VyrSpaceConfig::instance() : nullptr; }

std::string Token() {
    VyrSpaceConfig* c = Config();
    return c ? c->m_localToken() : std::string();
}

bool UserIsLogin() {
    VyrSpaceConfig* c = Config();
    return c && c->userIsLogin;
}

const char* TrueFalse(bool b) { return b ? "True" : "False"; }

// ".NET-style" percentage with the given decimals, e.g. 0.453 -> "45.3%".
std::string Percent(float value, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f%%", decimals, double(value) * 100.0);
    return buf;
}

}  // namespace

void VyrSpacePlayer::onCreate() {
    m_Player();  // subscribes to the playback component's events
    if (auto* b = Button_PlayVideo.get()) b->onClick().subscribe([this] { OnClickButtonPlayVideo(); });
    if (auto* b = Button_VideoDownload.get()) b->onClick().subscribe([this] { OnClickButtonVideoDownload(); });
    if (auto* b = Button_VideoLikes.get()) b->onClick().subscribe([this] { OnClickButtonVideoLikes(); });

    if (engine::ui::Slider* slider = Slider_PlayProgress.get()) {
        SetFillAreaHeight(10);
        // A trigger already on the slider is reused, so these listeners join whatever it has.
        auto* trigger = slider->object().getComponent<engine::ui::EventTrigger>();
        if (!trigger) trigger = slider->object().addComponent<engine::ui::EventTrigger>();
        using engine::ui::EventTriggerType;
        trigger->addListener(EventTriggerType::PointerEnter,
                             [this](engine::ui::BaseEventData&) { SetFillAreaHeight(20); });
        trigger->addListener(EventTriggerType::PointerExit,
                             [this](engine::ui::BaseEventData&) { SetFillAreaHeight(10); });
        // While this flag is set onUpdate leaves the slider alone; otherwise each frame would pull
        // the handle back to the playback position during a drag.
        trigger->addListener(EventTriggerType::PointerDown,
                             [this](engine::ui::BaseEventData&) { IsSliderPlayProgress = true; });
        trigger->addListener(EventTriggerType::PointerUp, [this](engine::ui::BaseEventData&) {
            IsSliderPlayProgress = false;
            engine::media::MediaPlayer* p = m_Player();
            engine::ui::Slider* s = Slider_PlayProgress.get();
            // The slider holds a fraction of the duration, so a release at 0.25 in a 200 second
            // video seeks to 50. The seek happens on release only, not during the drag.
            if (p && s) p->seek(p->duration() * double(s->value()));
        });
    }

    // Collected once here; Init and UIEffect_IsStalled then animate or reset these images without
    // searching the hierarchy again.
    Image_IsStalleds.clear();
    if (engine::SceneObject* stalled = obj_IsStalled.get())
        for (engine::ui::Image* img : stalled->getComponentsInChildren<engine::ui::Image>(true))
            Image_IsStalleds.emplace_back(img);
}

void VyrSpacePlayer::SetFillAreaHeight(float height) {
    engine::ui::Slider* s = Slider_PlayProgress.get();
    if (!s) return;
    if (engine::SceneObject* area = s->object().find("Fill Area")) engine::ui::rectOf(*area).setSizeDelta({0, height});
}

void VyrSpacePlayer::onStart() {
    // The feed may hand over a video before onStart runs. Calling Init then would close that video
    // and drop its record.
    if (!isRefreshInfo) Init();
}

// Takes the handle by reference and empties it, so a stopped routine's handle does not linger in
// its field.
void VyrSpacePlayer::StopRoutine(engine::RoutineHandle& handle) {
    stopRoutine(handle);
    handle = {};
}

// Returns the page to its empty state. It runs at start when no video has arrived, and whenever
// RefreshInfo gets a null record.
void VyrSpacePlayer::Init() {
    stopAllRoutines();
    // The stop above does not touch the stored handles, so they are cleared by hand. DownloadVideo
    // tests downloadRoutine_ to decide whether a download is under way.
    downloadRoutine_ = badgeRoutine_ = likeRoutine_ = vodRoutine_ = {};
    ++vodGeneration_;
    // Must come before RefreshUIFromVideoInfo below, which reads the record and shows blank texts
    // and no badge when it is null.
    m_VideoInfo.reset();
    isAddVideoViewNum = false;
    CloseMP();
    if (engine::SceneObject* ui = ViewUI.get()) ui->setActive(false);
    RefreshUIPlayPause(false);
    RefreshUIPlayDurationAndProgress(0, 0);
    RefreshUIFromVideoInfo();
    isLoadError = false;
    if (auto* t = Text_Hint.get()) t->setText("");
    for (auto& img : Image_IsStalleds)
        if (auto* i = img.get()) i->setFillAmount(0);
    if (engine::SceneObject* s = obj_IsStalled.get()) s->setActive(false);
}

// Shows a record on this page. Calling it again with the same record keeps the view counted, but
// opens the address again and, through RefreshUIFromVideoInfo, stops a running download.
void VyrSpacePlayer::RefreshInfo(const VideoInfoRef& video, bool isAutoPlay, bool isPlayLoop) {
    isRefreshInfo = true;
    if (video != m_VideoInfo) {
        isAddVideoViewNum = false;
        // A look-up for the previous video must not open its address over this one.
        StopRoutine(vodRoutine_);
        ++vodGeneration_;
    }
    // Set before anything is opened, because OpenDefinitionVideo and the look-up's answer both
    // work from m_VideoInfo.
    m_VideoInfo = video;
    if (!video) {
        Init();
        return;
    }
    if (auto* feed = object().getComponentInParent<VyrSpacePlayerSlideCtrl>())
        feed->SwitchRenderMode(video->format_type, m_Player(), DisplayVideo.get(), isAutoPlay);

    // Three sources, in order: a record without a vod id plays its own video_url; one with a
    // cached list plays from that list; otherwise the list is looked up first and the video opens
    // when the answer comes.
    if (video->vod_videoid.empty()) {
        OpenVideo(video->video_url, isAutoPlay, isPlayLoop);
    } else if (!video->vod_cacheInfo.PlayInfoList.empty()) {
        OpenDefinitionVideo(isAutoPlay, isPlayLoop);
    } else {
        // The look-up takes time, and the previous video must not play on meanwhile. Its media is
        // closed if the new one is to start by itself, otherwise just paused.
        if (isAutoPlay) CloseMP();
        else PauseVideo();
        engine::Ref<VyrSpacePlayer> self(this);
        GetVodVideoInfo(video->vod_videoid,
                        [self, video, isAutoPlay, isPlayLoop](const std::shared_ptr<VodVideoInfo>& info) {
                            // A refused look-up opens nothing; the overlay still shows the
                            // record's title and author.
                            if (!info) return;
                            video->vod_cacheInfo = *info;  // the next refresh of this record needs no look-up
                            VyrSpacePlayer* p = self.get();
                            // The record keeps the list even if the page is gone or shows another
                            // video by now; the video opens only if this page still holds the same
                            // record.
                            if (p && p->m_VideoInfo == video) p->OpenDefinitionVideo(isAutoPlay, isPlayLoop);
                        });
    }
    if (engine::SceneObject* ui = ViewUI.get()) ui->setActive(true);
    RefreshUIFromVideoInfo();
}

// Picks one address from the cached list: the last entry if it is named "AUTO", otherwise the
// first. With entries A, B, AUTO it opens AUTO; with A, B it opens A.
void VyrSpacePlayer::OpenDefinitionVideo(bool isAutoPlay, bool isPlayLoop) {
    if (!m_VideoInfo) return;
    const auto& entries = m_VideoInfo->vod_cacheInfo.PlayInfoList;
    if (entries.empty()) return;
    const auto& chosen = entries.back().Definition == "AUTO" ? entries.back() : entries.front();
    std::string url = chosen.PlayURL;
    if (isAutoPlay) engine::Log::info("PlayVideo_VodUrl：" + url);
    OpenVideo(url, isAutoPlay, isPlayLoop);
}

// Starts a look-up and stops the one before, so a page has at most one running. An empty id
// answers null at once, before this method returns; otherwise the answer comes later from the
// routine.
void VyrSpacePlayer::GetVodVideoInfo(const std::string& vod_videoid,
                                     std::function<void(std::shared_ptr<VodVideoInfo>)> done) {
    StopRoutine(vodRoutine_);
    if (vod_videoid.empty()) {
        engine::Log::info("GetVodVideoUrl==>vod_videoid Null!");
        if (done) done(nullptr);
        return;
    }
    vodRoutine_ = startRoutine(VodLookupRoutine(vod_videoid, std::move(done)));
}

// The id and callback are taken by value because the coroutine goes on after the caller's
// arguments are gone.
engine::Routine VyrSpacePlayer::VodLookupRoutine(std::string vod_videoid,
                                                 std::function<void(std::shared_ptr<VodVideoInfo>)> done) {
    const std::string format = LumoraSpace::ToString(LumoraSpace::VodFormat::m3u8);
    for (;;) {
        // Shared with the request's callback, which can then write its result without pointing
        // into this coroutine's frame. The code starts at 0, so a request that ends without
        // calling back counts as failed and is repeated.
        auto code = std::make_shared<int>(0);
        auto body = std::make_shared<std::optional<std::string>>();
        co_await content->VodGetPlayInfo(vod_videoid, format, [code, body](int c, const std::optional<std::string>& t) {
            *code = c;
            *body = t;
        });
        // Code 1 means an answer arrived. It ends the loop whether usable or not: a body that
        // cannot be read, or whose own code is not 200, gives the caller null and is not asked for
        // again. Any other code leads to another attempt, without a limit on their number.
        if (*code == 1) {
            RootData<VodVideoInfo> reply;
            if (body->has_value() && LumoraSpace::FromJson(**body, reply) && reply.code == 200) {
                if (done) done(std::make_shared<VodVideoInfo>(std::move(reply.data)));
            } else {
                engine::Log::warning("GetVodVideoUrl==>" + body->value_or(""));
                if (done) done(nullptr);
            }
            co_return;
        }
        engine::Log::error("GetVodVideoUrl==>" + std::to_string(*code));
        // Asked again at once; one attempt per frame so a failing transport cannot spin.
        co_await engine::NextFrame{};
    }
}

void VyrSpacePlayer::onUpdate() {
    if (!isOpenMedia()) return;
    bool playing = isPlaying();
    // The flag is set before the request goes out, so one record is counted once however many
    // frames, pauses or replays follow, and a failed request is not repeated. A different record
    // or Init clears it.
    if (playing && !isAddVideoViewNum) {
        isAddVideoViewNum = true;
        AddVideoViewNum();
    }
    if (engine::SceneObject* ui = ViewUI.get(); ui && !ui->activeSelf()) ui->setActive(true);
    RefreshUIPlayPause(playing);
    if (!IsSliderPlayProgress)
        if (engine::media::MediaPlayer* p = m_Player())
            RefreshUIPlayDurationAndProgress(float(p->currentTime()), float(p->duration()));
    if (IsFeedCurrentPlayer()) {
        UIEffect_IsStalled();
    } else {
        if (playing) PauseVideo();
        // Keeps the stall clock at the present while the page is off centre, so when it becomes
        // current it gets a full second before the indicator appears.
        timeDelayShow = float(engine().time().time());
    }
}

// True only if the manager's current feed has this page as its locked one. A page in a feed that
// is covered by a newer feed therefore fails the test and onUpdate pauses it.
bool VyrSpacePlayer::IsFeedCurrentPlayer() const {
    if (!VyrSpacePlayerManager::hasInstance()) return false;
    VyrSpacePlayerSlideCtrl* feed = VyrSpacePlayerManager::instance()->lockPlayer.get();
    return feed && feed->LockVyrSpacePlayer.get() == this;
}

void VyrSpacePlayer::AddVideoViewNum() {
    if (!m_VideoInfo) return;
    startRoutine(content->BrowseVideo(Token(), m_VideoInfo->id, nullptr));
}

void VyrSpacePlayer::RefreshUIPlayPause(bool isPlay) {
    engine::ui::Button* b = Button_PlayVideo.get();
    if (!b) return;
    auto* img = dynamic_cast<engine::ui::Image*>(b->targetGraphic());
    // The button's target graphic may be something other than an image; the image on the button's
    // own object is then used.
    if (!img) img = b->object().getComponent<engine::ui::Image>();
    if (!img) return;
    const engine::ui::SpritePtr& want = videoPlayPauseSprite[isPlay ? 0 : 1];
    // This runs every frame from onUpdate, so the sprite is set only when it really changes.
    if (img->sprite() != want) img->setSprite(want);
}

void VyrSpacePlayer::RefreshUIPlayDurationAndProgress(float cur, float dur) {
    if (auto* s = Slider_PlayProgress.get()) {
        float v = 0;
        // Keeps the slider within 0 to 1. An unknown duration of 0 or a negative position gives 0,
        // and 63 of 60 seconds gives 1.
        if (dur > 0 && cur / dur >= 0) v = std::min(cur / dur, 1.0f);
        // Set without notifying, so a position written by playback is not reported as a change
        // made by the user.
        s->setValueWithoutNotify(v);
    }
    if (auto* t = Text_PlayTimeDuration.get())
        t->setText(GetTimeFormat_minutes_seconds(cur) + " / " + GetTimeFormat_minutes_seconds(dur));
}

// Shows the indicator only after more than one second of unbroken stalling. Each frame without a
// stall moves timeDelayShow to now, so short hiccups never reach the limit.
void VyrSpacePlayer::UIEffect_IsStalled() {
    float now = float(engine().time().time());
    engine::SceneObject* indicator = obj_IsStalled.get();
    if (!isStalled()) {
        timeDelayShow = now;
        if (indicator && indicator->activeSelf()) {
            for (auto& img : Image_IsStalleds)
                if (auto* i = img.get()) i->setFillAmount(0);
            indicator->setActive(false);
        }
        return;
    }
    if (now - timeDelayShow > 1.0f) {
        if (indicator && !indicator->activeSelf()) indicator->setActive(true);
        float dt = float(engine().time().deltaTime());
        for (auto& img : Image_IsStalleds) {
            auto* i = img.get();
            if (!i) continue;
            // The fill grows by elapsed time, not per frame, and starts again from 0 once full. At
            // speed 1.0 and 0.02 second frames, each frame adds 0.02 and one round takes about a
            // second.
            if (i->fillAmount() < 1.0f) i->setFillAmount(i->fillAmount() + dt * Image_IsStalleds_AnimSpeed);
            else i->setFillAmount(0);
        }
    }
}

// Writes the record into the overlay, or blanks it when there is none. It changes the record too:
// can_download is cleared on the shared object, so other holders see that as well.
void VyrSpacePlayer::RefreshUIFromVideoInfo() {
    const DataVideoInfo* v = m_VideoInfo.get();
    ShowImageVideoFormatType(v ? v->format_type : -1);
    if (auto* t = Text_VideoTitle.get()) t->setText(v ? v->title : "");
    if (auto* t = Text_Createtime.get()) {
        t->setText(v && !v->createtime_ts.empty() ? VyrSpaceData::GetStrCreateTimeInfo(v->CreateTimeMs()) : "");
        // The text is filled in but coloured clear, so this method leaves it unseen.
        t->setColor(kClear);
    }
    if (auto* t = Text_UserName.get()) t->setText(v ? v->nickname : "");
    if (engine::ui::Button* b = Button_UserImg.get()) {
        if (auto* avatar = b->object().getComponent<ClassUserImg>()) {
            if (!v || v->user_headimg.empty()) {
                avatar->Init();
            } else {
                avatar->RefreshUserImg(v->user_headimg);
                avatar->RefreshUserDataByUserId(Token(), v->user_id, nullptr);
            }
        }
    }
    if (UserIsLogin()) {
        if (v) SetVideoLikeUI(v->is_like, v->likes);
        else SetVideoLikeUI(false, 0);
    }
    // Downloads are switched off for this player, whatever the service says.
    if (m_VideoInfo) m_VideoInfo->can_download = false;
    if (engine::ui::Button* b = Button_VideoDownload.get()) b->object().setActive(v && v->can_download);
    // Whatever download was running belonged to what the page showed before; it is stopped and its
    // progress display reset.
    InitDownloadVideo();
}

void VyrSpacePlayer::ShowImageVideoFormatType(int index) {
    engine::ui::Image* img = Image_VideoFormatType.get();
    if (index == -1) {
        if (img) {
            img->setSprite(nullptr);
            img->setColor(kClear);
        }
        return;
    }
    // Without this stop, the earlier badge's three second wait would end during the new badge's
    // time and hide it too soon.
    StopRoutine(badgeRoutine_);
    if (object().activeInHierarchy()) badgeRoutine_ = startRoutine(FormatBadgeRoutine(index));
}

// Shows the badge for three seconds and then makes it clear. Format 3 takes sprite [1] and format
// 2 takes sprite [0]; format 1 has no badge, and other values leave the image as it was until the
// wait ends.
engine::Routine VyrSpacePlayer::FormatBadgeRoutine(int index) {
    if (engine::ui::Image* img = Image_VideoFormatType.get()) {
        if (index == 3) {
            img->setSprite(SpriteVideoFormatTypes[1]);
            img->setColor(kWhite);
        } else if (index == 2) {
            img->setSprite(SpriteVideoFormatTypes[0]);
            img->setColor(kWhite);
        } else if (index == 1) {
            img->setSprite(nullptr);
            img->setColor(kClear);
        }
    }
    co_await engine::WaitSeconds{3.0};
    if (engine::ui::Image* img = Image_VideoFormatType.get()) img->setColor(kClear);
    badgeRoutine_ = {};
}

void VyrSpacePlayer::OnClickButtonVideoLikes() {
    if (m_VideoInfo) SetVideoLike(!m_VideoInfo->is_like);
}

// Asks the service to set the like and changes the record only after it agrees, so a failure needs
// no undoing. Nothing is sent without a login, without a record, or when the record already has
// the wanted state.
void VyrSpacePlayer::SetVideoLike(bool isLike) {
    Tools::Debug::Log(std::string("VyrSpacePlayer.SetVideoLike==>") + TrueFalse(isLike));
    if (!UserIsLogin()) {
        Tools::Debug::Log("未登录无法点赞，提示先登录!");
        if (GameHintManager* h = GameHintManager::instance()) h->HintLogin();
        return;
    }
    if (!m_VideoInfo) return;
    if (m_VideoInfo->is_like == isLike) {
        engine::Log::warning(std::string("点赞") + TrueFalse(isLike) + ":ISOver!");
        return;
    }
    // Until the answer comes is_like keeps its old value, so a second press asks for the same
    // state again. The request under way is replaced by the new one.
    StopRoutine(likeRoutine_);
    // The callback holds the record itself, since m_VideoInfo may point to another video when the
    // answer arrives.
    VideoInfoRef video = m_VideoInfo;
    likeRoutine_ = startRoutine(content->LikeVideo(
        Token(), video->id, isLike, [this, video, isLike](int code, const std::optional<std::string>& text) {
            likeRoutine_ = {};
            const std::string who = object().name();
            if (code != 1) {
                engine::Log::error(who + "：VyrVideoAPI.IELikeVideo=>" + LumoraSpace::TransportCodeName(code));
                return;
            }
            RootData<LumoraSpace::VideoInfoList> reply;
            if (!text || !LumoraSpace::FromJson(*text, reply) || reply.code != 200) {
                engine::Log::warning(who + "：VyrVideoAPI.IELikeVideo=>" + text.value_or(""));
                return;
            }
            // Flag and count change together: liking a video with 41 likes gives 42, and taking
            // the like back gives 41 again.
            video->is_like = isLike;
            video->likes += isLike ? 1 : -1;
            // The page may show another video by now; the record is what changed.
            if (m_VideoInfo == video) SetVideoLikeUI(video->is_like, video->likes);
            for (IVideoLikeListener* l : engine().findObjectsOfType<IVideoLikeListener>())
                l->RefreshContentVideosUsers_Like(video);
        }));
}

void VyrSpacePlayer::SetVideoLikeUI(bool isLike, int likes) {
    if (engine::ui::Button* b = Button_VideoLikes.get()) {
        auto* img = dynamic_cast<engine::ui::Image*>(b->targetGraphic());
        if (!img) img = b->object().getComponent<engine::ui::Image>();
        if (img) img->setSprite(SpriteVideoLikes[isLike ? 1 : 0]);
    }
    if (auto* t = Text_VideoLikes.get()) t->setText(GetvideoLikes(likes));
}

// Counts below 10000 are shown in full; larger ones in units of ten thousand with at most one
// decimal. 12345 becomes 12.345 tenths, rounds to 12 and reads "1.2W"; 20000 gives 20 and reads
// "2W"; 99999 rounds to 100 and reads "10W".
std::string VyrSpacePlayer::GetvideoLikes(int num) {
    if (num < 10000) return std::to_string(num);
    float tenths = float(num) / 10000.0f * 10.0f;
    long n = std::lrint(tenths);  // halves to even under the default rounding mode
    std::string text = std::to_string(n / 10);
    if (n % 10 != 0) text += "." + std::to_string(n % 10);
    return text + "W";
}

void VyrSpacePlayer::OnClickButtonPlayVideo() {
    if (isPlaying()) PauseVideo();
    else PlayVideo();
}

void VyrSpacePlayer::OnClickButtonVideoDownload() {
    if (!m_VideoInfo) return;
    std::string folder = Config() ? Config()->vyrVideoSavePath : std::string();
    DownloadVideo(m_VideoInfo->video_url, folder);
}

void VyrSpacePlayer::DownloadVideo(const std::string& url, const std::string& savePath) {
    const std::string id = m_VideoInfo ? m_VideoInfo->id : std::string();
    engine::ui::Button* b = Button_VideoDownload.get();
    // The button doubles as the permission: if it is hidden, disabled or absent, the download is
    // refused, even when the request came from the manager and not from a press.
    if (!b || !b->object().activeInHierarchy() || !b->interactable()) {
        engine::Log::warning("视频ID:" + id + " 视频下载属性为false！");
        return;
    }
    if (isRunning(downloadRoutine_)) {
        engine::Log::warning("视频ID:" + id + ":视频下载中……");
        return;
    }
    // Hidden as soon as the download starts, so the check above also turns away further presses.
    b->object().setActive(false);
    downloadRoutine_ = startRoutine(content->DownloadFile(
        url, savePath, ToolMD5::GetMD5(url), [this](float p) { VideoDownloadProgressShow(p); },
        [this](const std::string& path) {
            downloadRoutine_ = {};
            engine::Log::info("视频下载成功，保存地址：" + path);
            // The file is already stored at this point, so an exception from the refresh is logged
            // and goes no further.
            try {
                ToolFileProcess::RefreshDCIM(path);
            } catch (const std::exception& e) {
                engine::Log::error(std::string("VyrSpacePlayer.DownloadVideo==>") + e.what());
            }
        }));
}

void VyrSpacePlayer::InitDownloadVideo() {
    StopRoutine(downloadRoutine_);
    VideoDownloadProgressShow(0);
}

void VyrSpacePlayer::VideoDownloadProgressShow(float p) {
    engine::ui::Image* img = Image_DownloadProgress.get();
    if (!img) return;
    // The bar is visible only between the two ends; exactly 0 and exactly 1 hide it.
    img->object().setActive(p != 0.0f && p != 1.0f);
    img->setFillAmount(p);
    std::string text;
    // Above 0.99 the bar is drawn full with "100%": 0.995 shows that, while 0.453 shows "45.3%".
    if (img->fillAmount() > 0.99f) {
        img->setFillAmount(1.0f);
        text = Percent(1.0f, 0);
    } else {
        text = Percent(p, 1);
    }
    if (auto* t = Text_DownloadProgress.get()) t->setText(text);
}

void VyrSpacePlayer::OnVideoEvent(engine::media::MediaPlayer* player, VideoEventType eventType,
                                  VideoErrorCode errorCode) {
    BaseMPlayer::OnVideoEvent(player, eventType, errorCode);
    if (eventType == VideoEventType::FinishedPlaying) {
        // The manager is found among the parents, which works because it puts each feed it creates
        // under its own object.
        if (auto* manager = object().getComponentInParent<VyrSpacePlayerManager>()) manager->AutoPlayNext();
    } else if (eventType == VideoEventType::Error) {
        isLoadError = true;
    } else {
        // An event other than an error or the end of the video shows that the media is responding
        // again, so the error state and its hint are dropped.
        isLoadError = false;
        if (auto* t = Text_Hint.get()) t->setText("");
    }
}
