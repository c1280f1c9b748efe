#pragma once
// The feed's danmu client: fetches the danmu list of the feed's centre video,
// spawns the items of each second as playback reaches it (at most 20), and
// sends the wearer's own danmu over a WebSocket opened for that video. Items
// are shown only while the global switch (IDanmuClient::danmuSwitch) is on.
// Main thread; the connection's receive loop runs on its own thread.
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "content/RequestCallback.h"
#include "engine/core/PoolManager.h"
#include "danmu/RootDataDanmus.h"
#include "danmu/WebSocketClient.h"
#include "feed/IDanmuClient.h"

class VyrSpacePlayerSlideCtrl;

class WebSocketClientDanmu : public WebSocketClient, public IDanmuClient {
public:
    static constexpr int kMaxPerSecond = 20;

    engine::Ref<VyrSpacePlayerSlideCtrl> m_VyrSpacePlayerSlideCtrl;
    std::unique_ptr<engine::PoolManager> PoolManagerDanmu;
    std::string webSocketUrlDanmuSend;
    std::string httpsUrlDanmuReceive;
    std::string danmuVideoId;
    std::shared_ptr<RootDataDanmus> curRootDataDanmus;

    engine::Routine ConnectWebSocketDanmu(std::string videoId);
    void RefreshDataDanMu(const std::string& videoId);
    void ClearDataDanMu();
    engine::Routine IEGetVideoDanMuInfo(std::string videoid, LumoraSpace::RequestCallback callback);
    void CreateDanmu(int videoTime);
    void SendDanmu(const std::string& mesg, bool mesgToWebSocket) override;
    glm::vec4 GenerateRandomColor();

    // "wss:" in place of "https:", for the WebSocket address.
    static std::string WebSocketAddress(const std::string& httpsBase);

protected:
    void onStart() override;
    void onUpdate() override;

private:
    engine::Routine SendRoutine(std::string mesg);
    // The centre player's position in whole seconds, or 0.
    int CentreSecond() const;
    std::string CentreVideoId() const;

    bool m_danmuSwitch = false;
    int lastVideoTime = 0;
    engine::RoutineHandle fetchRoutine_;
    std::mt19937 random_{std::random_device{}()};
};
