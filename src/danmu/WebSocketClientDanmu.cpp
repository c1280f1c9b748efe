/*
 * Each frame compares the centre video's id and the global switch with the values last seen, and
 * fetches or drops the list when one changes. The answer arrives through a callback into
 * curRootDataDanmus, from which the items whose time equals the current playback second are
 * spawned out of a pool. Outgoing text takes the same path onto the screen, then goes out as JSON
 * from a routine that connects on demand. A change of video closes the connection, so the next
 * send opens one for the new id.
 */
#include "danmu/WebSocketClientDanmu.h"

#include <algorithm>
#include <cmath>

#include "app/VyrSpaceConfig.h"
#include "content/VyrVideoAPI.h"
#include "danmu/DanMuControl.h"
#include "danmu/DataVideoDanMu.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/media/MediaPlayer.h"
#include "feed/VyrSpacePlayerSlideCtrl.h"

using engine::Log;
using engine::net::WebSocketState;

namespace {

// The number indexes the table directly, so the order of the names has to match the values of
// WebSocketState. Anything outside 0 to 6 gives "Unknown".
const char* StateName(int state) {
    static const char* names[] = {"None", "Connecting", "Open", "CloseSent", "CloseReceived", "Closed", "Aborted"};
    return state >= 0 && state < 7 ? names[state] : "Unknown";
}

// The hue is scaled to six sectors; i picks the sector and f is the position inside it. For h 0.5,
// s 1, v 1 the scaled hue is 3, so f and p are 0, q is 1, and case 3 returns (0, 1, 1), cyan.
glm::vec3 HsvToRgb(float h, float s, float v) {
    h = std::fmod(h, 1.0f) * 6.0f;
    int i = int(std::floor(h));
    float f = h - float(i), p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i % 6) {
        case 0: return {v, t, p};
        case 1: return {q, v, p};
        case 2: return {p, v, t};
        case 3: return {p, q, v};
        case 4: return {t, p, v};
        default: return {v, p, q};
    }
}

VyrSpacePlayer* CentrePlayer(const engine::Ref<VyrSpacePlayerSlideCtrl>& feed) {
    VyrSpacePlayerSlideCtrl* f = feed.get();
    return f ? f->LockVyrSpacePlayer.get() : nullptr;
}

}  // namespace

std::string WebSocketClientDanmu::WebSocketAddress(const std::string& base) {
    std::string rest = base.rfind("https:", 0) == 0 ? base.substr(6) : base;
    return "wss:" + rest;
}

void WebSocketClientDanmu::onStart() {
    std::string base = LumoraSpace::VyrVideoAPI::vyrServerAPI();
    webSocketUrlDanmuSend = WebSocketAddress(base) + "/connect";
    httpsUrlDanmuReceive = base;
    PoolManagerDanmu = std::make_unique<engine::PoolManager>();
}

// An empty result covers a missing feed, player or video info; onUpdate then leaves everything as
// it is.
std::string WebSocketClientDanmu::CentreVideoId() const {
    VyrSpacePlayer* p = CentrePlayer(m_VyrSpacePlayerSlideCtrl);
    return p && p->m_VideoInfo ? p->m_VideoInfo->id : std::string();
}

int WebSocketClientDanmu::CentreSecond() const {
    VyrSpacePlayer* p = CentrePlayer(m_VyrSpacePlayerSlideCtrl);
    engine::media::MediaPlayer* m = p ? p->m_Player() : nullptr;
    return m ? int(m->currentTime()) : 0;
}

void WebSocketClientDanmu::onUpdate() {
    const std::string id = CentreVideoId();
    if (id.empty()) return;
    // The new id is stored at once, so this branch runs once per change. Returning here leaves a
    // switch change made in the same frame to the next one.
    if (id != danmuVideoId) {
        danmuVideoId = id;
        ClearDataDanMu();
        if (m_danmuSwitch) RefreshDataDanMu(id);
        // The connection belonged to the previous video.
        startRoutine(CloseWebSocketClient());
        return;
    }
    // Acts only when the switch flips: on fetches the list for the current video, off drops it and
    // recycles the items on screen.
    if (danmuSwitch != m_danmuSwitch) {
        m_danmuSwitch = danmuSwitch;
        if (m_danmuSwitch) RefreshDataDanMu(danmuVideoId);
        else ClearDataDanMu();
    }
    if (m_danmuSwitch && curRootDataDanmus) CreateDanmu(CentreSecond());
}

// A fetch still held in fetchRoutine_ is stopped and the old list dropped first. The list then
// stays null, and onUpdate spawns nothing from it, until a new answer has been parsed.
void WebSocketClientDanmu::RefreshDataDanMu(const std::string& videoId) {
    stopRoutine(fetchRoutine_);
    fetchRoutine_ = {};
    curRootDataDanmus.reset();
    fetchRoutine_ = startRoutine(IEGetVideoDanMuInfo(videoId, [this](int code, const std::optional<std::string>& text) {
        fetchRoutine_ = {};
        if (code != 1) return;  // no danmu for this video until it or the switch changes
        // Parsing fills a separate record that is published only on success, so CreateDanmu does
        // not see a half-read list.
        auto list = std::make_shared<RootDataDanmus>();
        if (!LumoraSpace::FromJson(text.value_or(""), *list)) {
            Log::warning("WebSocketClientDanmu.RefreshDataDanMu==>" + text.value_or(""));
            return;
        }
        curRootDataDanmus = std::move(list);
    }));
}

void WebSocketClientDanmu::ClearDataDanMu() {
    curRootDataDanmus.reset();
    if (PoolManagerDanmu) PoolManagerDanmu->RecycleAll();
}

engine::Routine WebSocketClientDanmu::IEGetVideoDanMuInfo(std::string videoid, LumoraSpace::RequestCallback callback) {
    VyrSpacePlayerSlideCtrl* feed = m_VyrSpacePlayerSlideCtrl.get();
    const std::shared_ptr<FeedContentClient>& content = feed ? feed->content : FeedContentClient::Default();
    co_await content->GetVideoDanMuInfo(httpsUrlDanmuReceive + "/obtain/" + videoid, std::move(callback));
}

// Called every frame, but a second is handled only when it differs from the last one. Times are
// matched exactly, so a jump from 12 to 15 spawns nothing for 13 and 14.
void WebSocketClientDanmu::CreateDanmu(int videoTime) {
    if (videoTime == lastVideoTime) return;
    lastVideoTime = videoTime;
    if (!curRootDataDanmus) return;
    const auto& items = curRootDataDanmus->data.danmus;
    // A negative count is raised to 0 before the conversion to size_t, where it would turn into a
    // huge number. With 5 items and a count of 3, the first 3 are looked at.
    size_t n = std::min(items.size(), size_t(std::max(curRootDataDanmus->data.count, 0)));
    int shown = 0;
    for (size_t i = 0; i < n && shown < kMaxPerSecond; ++i)
        if (items[i].danmuTime == videoTime) {
            SendDanmu(items[i].content, false);
            ++shown;
        }
}

glm::vec4 WebSocketClientDanmu::GenerateRandomColor() {
    std::uniform_real_distribution<float> hue(0.0f, 1.0f), sat(0.5f, 1.0f), val(0.2f, 1.0f);
    float h = hue(random_), s = sat(random_), v = val(random_);
    return glm::vec4(HsvToRgb(h, s, v), 0.6f);
}

// The text is put on screen before the user is checked, so without a user id it still appears but
// is not sent. CreateDanmu passes false, which keeps fetched items from being sent back to the
// service.
void WebSocketClientDanmu::SendDanmu(const std::string& mesg, bool mesgToWebSocket) {
    if (!PoolManagerDanmu) PoolManagerDanmu = std::make_unique<engine::PoolManager>();
    if (engine::SceneObject* item = PoolManagerDanmu->CreatObj("", "Danmu")) {
        item->setParent(&object(), true);
        if (auto* control = item->getComponent<DanMuControl>()) {
            float speed = float(std::uniform_int_distribution<int>(5, 14)(random_));
            control->SetDanmu(mesg, speed, GenerateRandomColor());
        }
    }
    const LumoraSpace::UserInfoRef* user = VyrSpaceConfig::hasInstance()
                                               ? &VyrSpaceConfig::instance()->m_localUserInfo()
                                               : nullptr;
    if (!user || !*user || (*user)->id.empty()) {
        Log::warning("WebSocketClientDanmu.SendDanmu==>userId Is Null !");
        return;
    }
    if (mesgToWebSocket && object().activeInHierarchy()) startRoutine(SendRoutine(mesg));
}

// Video id and playback second are read before the first co_await, because the feed may move on
// while the connection is being opened.
engine::Routine WebSocketClientDanmu::SendRoutine(std::string mesg) {
    const std::string videoId = CentreVideoId();
    DataVideoDanMu danmu(VyrSpaceConfig::instance()->m_localUserInfo()->id, videoId, mesg, CentreSecond());
    const std::string json = LumoraSpace::ToJson(danmu);
    if (m_WebSocketState() != int(WebSocketState::Open)) co_await ConnectWebSocketDanmu(videoId);
    // OpenWebSocketClient only logs a failure, so the state is read again to learn whether
    // connecting worked.
    if (m_WebSocketState() != int(WebSocketState::Open)) {
        Log::warning(std::string("SendDanmu==>消息发送失败：WebSocketState=") + StateName(m_WebSocketState()));
        co_return;
    }
    co_await SendMessage(json);
    Log::info("SendDanmu==>消息发送成功:" + json);
}

// Closing has to come first: it clears webSocketUrl, which opening then sets again.
engine::Routine WebSocketClientDanmu::ConnectWebSocketDanmu(std::string videoId) {
    co_await CloseWebSocketClient();
    co_await OpenWebSocketClient(webSocketUrlDanmuSend + "/" + videoId);
}
