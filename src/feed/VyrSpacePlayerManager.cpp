/*
 * Creates the video feeds, remembers which are open and links the current one to the Android side.
 * A pressed tile arrives in OpenPlayerView, which loads a separate scene or builds a feed through
 * CreatePlayer and InstantiateFeed. Feeds are kept in cachePlayerPages in opening order, and
 * lockPlayer names the one that receives commands. OnCUSTOM turns incoming messages into calls on
 * that feed's locked page, while UpdateVideoStateToAS sends play, like and danmu changes back. The
 * reported states are static, so they outlast a single manager.
 */
#include "feed/VyrSpacePlayerManager.h"

#include <algorithm>

#include "app/Debug.h"
#include "app/GameHintManager.h"
#include "app/GameSceneManager.h"
#include "app/SceneTransferStation.h"
#include "app/VyrSpaceConfig.h"
#include "browse/BrowseRoutes.h"
#include "content/Enums.h"
#include "content/JsonRecord.h"
#include "engine/core/Log.h"
#include "feed/ASDataDanmu.h"
#include "feed/ASDataVideoSeek.h"
#include "feed/IDanmuClient.h"
#include "feed/LoadVyrSpaceVideoInfo.h"
#include "feed/VyrSpacePlayerSlideCtrl.h"
#include "service/DataVyrPassbackVideoInfo.h"
#include "service/VyrControllerModule.h"
#include "service/VyrTouch.h"
#include "engine/core/ProcessState.h"

namespace {
// Tests in one executable must each start from a fresh process's state.
[[maybe_unused]] const bool kVyrSpacePlayerManagerResets = engine::ProcessState::onReset("VyrSpacePlayerManager", [] {
    VyrSpacePlayerManager::ResetReportedStates();
});

// A press on a tile leads here.
[[maybe_unused]] const bool kRoute = (
    BrowseRoutes::PlayerViewTarget() =
        [](const std::string& videoTag, const LumoraSpace::VideoInfoRef& record) {
            if (VyrSpacePlayerManager* manager = VyrSpacePlayerManager::instance())
                manager->OpenPlayerView(videoTag, record);
        },
    true);
}  // namespace

using LumoraSpace::EnumSceneName;
using LumoraSpace::VideoInfoList;
using LumoraSpace::VideoInfoRef;

namespace {

// Record types that OpenPlayerView compares with start->type to send a video to its own scene
// instead of a feed.
constexpr int kFilm = 2;
constexpr int kInteractive = 10;

void Send(const std::string& type, const std::string& json) {
    // Without a controller module the message is dropped, not queued.
    if (auto& module = VyrTouch::ControllerModule) module->SendKeyEventToAndroid(100, type, json);
}

engine::ui::Button* BackButtonOf(VyrSpacePlayerSlideCtrl* feed) { return feed ? feed->Button_Back.get() : nullptr; }

}  // namespace

void VyrSpacePlayerManager::ResetReportedStates() {
    vyrtouchStatePlay = vyrtouchStateLike = vyrtouchStateDanmu = false;
}

void VyrSpacePlayerManager::onStart() {
    if (!engine().resources().hasTemplate(kFeedTemplate))
        engine::Log::error(std::string("VyrSpacePlayerManager==>no template ") + kFeedTemplate);
    if (VyrSpaceConfig::hasInstance()) isAutoPlayNext = VyrSpaceConfig::instance()->m_DataLumoraHelper.isAutoPlayNext;
}

void VyrSpacePlayerManager::OnSingletonDestroy() {
    // The feeds go with this scene; their back buttons must not stay on the global stack.
    for (auto& feed : cachePlayerPages)
        if (engine::ui::Button* back = BackButtonOf(feed.get())) VyrTouch::RemoveGlobalBack(back);
    auto& stack = VyrTouch::GlobalBack;
    // Removes entries whose button no longer exists as well, so the BACK key does not meet an
    // empty reference.
    stack.erase(std::remove_if(stack.begin(), stack.end(), [](const auto& r) { return !r; }), stack.end());
    cachePlayerPages.clear();
    lockPlayer.reset();
}

void VyrSpacePlayerManager::LoadPlayerScene(const VideoInfoRef& video, const char* sceneName) {
    // The record is stored before the load is requested, so that it is already there when the new
    // scene looks for it.
    app::SceneTransferStation<LumoraSpace::DataVideoInfo>::AddData(video);
    GameSceneManager::LoadSceneAsync(sceneName);
}

// Chooses between a scene and a feed by tag and type. A tag containing "RecommendPage_" with type
// 2 loads the film scene and with type 10 the interactive one; the same type 10 under
// "user_History" plays in a feed. Tags not named here go to a feed whatever the type.
void VyrSpacePlayerManager::OpenPlayerView(const std::string& videoTag, const VideoInfoRef& start) {
    Tools::Debug::Log("VyrSpacePlayerManager==>OpenPlayerView:" + videoTag);
    const std::string film = LumoraSpace::ToString(EnumSceneName::VyrFilm);
    const std::string interactive = LumoraSpace::ToString(EnumSceneName::VyrInteractiveVideo);
    // A null record counts as type 0, which matches neither special type, so it ends in
    // CreatePlayer.
    const int type = start ? start->type : 0;
    if (videoTag.find("RecommendPage_") != std::string::npos) {
        if (start && type == kInteractive) LoadPlayerScene(start, interactive.c_str());
        else if (start && type == kFilm) LoadPlayerScene(start, film.c_str());
        else CreatePlayer(start, videoTag);
    } else if (videoTag == "SearchVideo") {
        // The feed made in this branch gets an empty load tag, so no loader is attached and it
        // holds just the chosen video.
        if (start && type == kInteractive) LoadPlayerScene(start, interactive.c_str());
        else if (start && type == kFilm) LoadPlayerScene(start, film.c_str());
        else CreatePlayer(start, "");
    } else if (videoTag == "user_History") {
        if (start && type == kFilm) LoadPlayerScene(start, film.c_str());
        else CreatePlayer(start, "");
    } else {
        CreatePlayer(start, videoTag);
    }
}

// Builds a feed and makes it current, but does not open it; the caller must call Open. Returns
// null if the template cannot be created or holds no feed, and the objects already created are
// destroyed in the latter case.
VyrSpacePlayerSlideCtrl* VyrSpacePlayerManager::InstantiateFeed() {
    engine::SceneObject* root = engine().resources().instantiate(kFeedTemplate, nullptr);
    if (!root) return nullptr;
    auto* feed = root->getComponentInChildren<VyrSpacePlayerSlideCtrl>(true);
    if (!feed) {
        engine::Log::error(std::string("VyrSpacePlayerManager==>no feed in ") + kFeedTemplate);
        engine().destroyImmediate(root);
        return nullptr;
    }
    lockPlayer = feed;
    // Handed over before the caller opens the feed, so requests made from then on go through the
    // manager's client.
    feed->content = content;
    // The feed may name an outer object as its root; that one is moved under the manager, so the
    // feed goes with it and its pages can find the manager among their parents.
    engine::SceneObject* parent = feed->parentVyrSpacePlayerSlide.get();
    (parent ? parent : root)->setParent(&object(), false);
    return feed;
}

void VyrSpacePlayerManager::OpenPlayerView(const VideoInfoList& videoInfos, int startIndex) {
    if (VyrSpacePlayerSlideCtrl* feed = InstantiateFeed()) feed->Open(&videoInfos, startIndex);
}

VyrSpacePlayerSlideCtrl* VyrSpacePlayerManager::OpenSearchResults(const std::string& keyword) {
    const std::string tag = LumoraSpace::ToString(LumoraSpace::EnumVideoTag::SearchVideo);
    VyrSpacePlayerSlideCtrl* feed = CreatePlayer(nullptr, tag);
    if (feed)
        if (auto* loader = feed->getComponent<LoadVyrSpaceVideoInfo>()) loader->searchKeyword = keyword;
    return feed;
}

// A null record gives an empty list, not a null one, and the feed is then left to the loader to
// fill.
VyrSpacePlayerSlideCtrl* VyrSpacePlayerManager::CreatePlayer(VideoInfoRef start, const std::string& loadTag) {
    VideoInfoList list;
    if (start) list.push_back(std::move(start));
    return CreatePlayer(&list, 0, loadTag);
}

VyrSpacePlayerSlideCtrl* VyrSpacePlayerManager::CreatePlayer(const VideoInfoList* list, int index,
                                                             const std::string& loadTag) {
    VyrSpacePlayerSlideCtrl* feed = InstantiateFeed();
    if (!feed) return nullptr;
    feed->Open(list, list ? index : 0);
    // The loader is added after Open, so the feed already holds its starting videos when loading
    // is set up.
    if (!loadTag.empty()) {
        auto* loader = feed->object().addComponent<LoadVyrSpaceVideoInfo>();
        loader->content = content;
        loader->SetInfo(loadTag);
    }
    return feed;
}

// Registers an open feed: its back button goes on top of the global stack and it becomes the
// current feed. A feed already registered is left as it is, so its button cannot be stacked twice.
void VyrSpacePlayerManager::AddCachePlayer(VyrSpacePlayerSlideCtrl* feed) {
    if (!feed) return;
    for (auto& f : cachePlayerPages)
        if (f.get() == feed) return;
    if (engine::ui::Button* back = BackButtonOf(feed)) VyrTouch::GlobalBack.emplace_back(back);
    cachePlayerPages.emplace_back(feed);
    lockPlayer = feed;
}

// Takes a feed off the list and makes the newest one left current. With A and B open, removing B
// returns control to A, while removing A leaves B in charge. An unknown feed changes nothing.
void VyrSpacePlayerManager::RemoveCachePlayer(VyrSpacePlayerSlideCtrl* feed) {
    auto it = std::find_if(cachePlayerPages.begin(), cachePlayerPages.end(),
                           [feed](const auto& f) { return f.get() == feed; });
    if (it == cachePlayerPages.end()) return;
    if (engine::ui::Button* back = BackButtonOf(feed)) VyrTouch::RemoveGlobalBack(back);
    cachePlayerPages.erase(it);
    // Feeds that went with their objects some other way are no longer current either.
    cachePlayerPages.erase(std::remove_if(cachePlayerPages.begin(), cachePlayerPages.end(),
                                          [](const auto& f) { return !f; }),
                           cachePlayerPages.end());
    if (cachePlayerPages.empty()) lockPlayer.reset();
    else lockPlayer = cachePlayerPages.back();
}

void VyrSpacePlayerManager::AutoPlayNext() {
    if (VyrSpacePlayerSlideCtrl* feed = lockPlayer.get()) feed->SlideUp();
}

// Carries out one command for the current feed. It is ignored when there is no feed or its root is
// not active in the hierarchy, and a missing value or body is read as empty text.
void VyrSpacePlayerManager::OnCUSTOM(const std::optional<std::string>& customValue,
                                     const std::optional<std::string>& json) {
    VyrSpacePlayerSlideCtrl* feed = lockPlayer.get();
    engine::SceneObject* root = feed ? feed->parentVyrSpacePlayerSlide.get() : nullptr;
    if (!feed || !(root ? root : &feed->object())->activeInHierarchy()) return;
    const std::string value = customValue.value_or("");
    const std::string body = json.value_or("");
    VyrTouch::DebugLog("OnCUSTOM：" + value + body + "！");
    // Clicks reach the handlers even where the device hides the buttons.
    feed->OnClickExitFullscreen();

    VyrSpacePlayer* player = feed->LockVyrSpacePlayer.get();
    if (value == "last") {
        feed->OnClickButtonVideoLast();
    } else if (value == "next") {
        feed->OnClickButtonVideoNext();
    } else if (value == "play") {
        if (player) player->PlayVideo();
    } else if (value == "pause") {
        if (player) player->PauseVideo();
    } else if (value == "likeTrue") {
        if (player) player->SetVideoLike(true);
    } else if (value == "likeFalse") {
        if (player) player->SetVideoLike(false);
    } else if (value == "download") {
        // The handler checks that the button is shown; a hidden one only logs.
        if (player) player->OnClickButtonVideoDownload();
    } else if (value == "user_info") {
        if (player)
            if (auto* b = player->Button_UserImg.get()) b->onClick().invoke();
    } else if (value == "danmu") {
        ASDataDanmu danmu;
        if (!LumoraSpace::FromJson(body, danmu)) {
            engine::Log::warning("VyrSpacePlayerManager.OnCUSTOM==>danmu body unreadable: " + body);
        } else if (IDanmuClient* client = feed->DanmuClient()) {
            client->SendDanmu(danmu.danMu, true);
        }
    } else if (value == "danmu_on" || value == "danmu_off") {
        bool on = value == "danmu_on";
        if (GameHintManager* h = GameHintManager::instance())
            h->HintText(on ? "Danmu_On" : "Danmu_Off", {1, 1, 1, 1}, 1.0f);
        // Changes only the shared switch; the next UpdateVideoStateToAS sees the difference and
        // reports it back.
        IDanmuClient::danmuSwitch = on;
    } else if (value == "video_seek") {
        ASDataVideoSeek seek;
        if (!LumoraSpace::FromJson(body, seek)) {
            engine::Log::warning("VyrSpacePlayerManager.OnCUSTOM==>video_seek body unreadable: " + body);
        } else if (player) {
            // The body counts in thousandths of the player's unit, so 90500 seeks to 90.5.
            // Dividing by 1000.0 keeps the fraction.
            if (engine::media::MediaPlayer* p = player->m_Player()) p->seek(seek.current / 1000.0);
        }
    }
}

void VyrSpacePlayerManager::onUpdate() { UpdateVideoStateToAS(); }

// Runs each frame and sends a message only when a state differs from the one last reported, so a
// video that keeps playing yields a single "play". The remembered value is updated before sending.
void VyrSpacePlayerManager::UpdateVideoStateToAS() {
    VyrSpacePlayerSlideCtrl* feed = lockPlayer.get();
    VyrSpacePlayer* player = feed ? feed->LockVyrSpacePlayer.get() : nullptr;
    // Between a refresh and its "video" message a change would be reported for the wrong video.
    if (!player || feed->isRefreshing()) return;
    bool playing = player->isPlaying();
    if (playing != vyrtouchStatePlay) {
        vyrtouchStatePlay = playing;
        std::string name = playing ? "play" : "pause";
        Send(name, "");
        VyrTouch::DebugLog("单独按键状态回传 播放状态:" + name);
    }
    if (player->m_VideoInfo && player->m_VideoInfo->is_like != vyrtouchStateLike) {
        vyrtouchStateLike = player->m_VideoInfo->is_like;
        std::string name = vyrtouchStateLike ? "likeTrue" : "likeFalse";
        Send(name, "");
        VyrTouch::DebugLog("单独按键状态回传 点赞状态:" + name);
    }
    if (IDanmuClient::danmuSwitch != vyrtouchStateDanmu) {
        vyrtouchStateDanmu = IDanmuClient::danmuSwitch;
        std::string name = vyrtouchStateDanmu ? "danmu_on" : "danmu_off";
        Send(name, "");
        VyrTouch::DebugLog("单独按键状态回传 弹幕开关:" + name);
    }
}

// Sends the full description of a newly shown video and takes its values as the new starting point
// for the per-frame reports. Without that, the old video's state would make the next frame send
// changes that never happened.
void VyrSpacePlayerManager::UpdateVideoStateToAS(const LumoraSpace::DataVideoInfo& v) {
    // Matches the false passed as the playing value below. If the video is already playing, the
    // next per-frame check finds a difference and sends "play" separately.
    vyrtouchStatePlay = false;
    vyrtouchStateLike = v.is_like;
    vyrtouchStateDanmu = IDanmuClient::danmuSwitch;
    DataVyrPassbackVideoInfo info(v.nickname, v.user_headimg, false, v.id, v.title, v.format_type == 3, v.likes,
                                  v.num_views, v.is_like, v.can_download, IDanmuClient::danmuSwitch);
    std::string json = info.ToJson();
    VyrTouch::DebugLog("视频第一次回传Json消息：" + json);
    Send("video", json);
}
