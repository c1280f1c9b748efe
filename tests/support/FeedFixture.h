#pragma once
// The feed on the scripted playback backend: the feed templates registered
// with scripted players, the configuration without a user poll, a content
// client that answers from a script and records every request, and, when
// asked, the fake system service that records every message sent to it.
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/FakeService.h"
#include "app/AppSettings.h"
#include "app/Debug.h"
#include "app/GameHintManager.h"
#include "app/VyrSpaceConfig.h"
#include "content/DataVideoInfo.h"
#include "engine/media/ScriptedBackend.h"
#include "feed/FeedContentClient.h"
#include "feed/IDanmuClient.h"
#include "feed/VyrSpacePlayer.h"
#include "feed/VyrSpacePlayerManager.h"
#include "feed/VyrSpacePlayerSlideCtrl.h"
#include "support/EngineFixture.h"
#include "support/ScriptedReplies.h"

namespace vyrtest {

class ScriptedContent : public FeedContentClient, public ScriptedReplies {
public:
    ScriptedContent();

    engine::Routine BrowseVideo(std::string token, std::string id, RequestCallback done) override;
    engine::Routine LikeVideo(std::string token, std::string id, bool isLike, RequestCallback done) override;
    engine::Routine VodGetPlayInfo(std::string vodVideoId, std::string formats, RequestCallback done) override;
    engine::Routine GetVideosByTypeAndFormat(std::string token, int type, int formattype, int page, int pagesize,
                                             RequestCallback done) override;
    engine::Routine GetFollowVideosList(std::string token, int page, int pagesize, RequestCallback done) override;
    engine::Routine GetRecommendVideosByType(std::string token, int type, int page, int pagesize,
                                             RequestCallback done) override;
    engine::Routine GetUserVideos(std::string token, int page, int pagesize, RequestCallback done) override;
    engine::Routine GetMyPrivateVideos(std::string token, int page, int pagesize, RequestCallback done) override;
    engine::Routine GetUserCollectHistory(std::string token, int page, int pagesize, RequestCallback done) override;
    engine::Routine GetUserLikeHistory(std::string token, int page, int pagesize, RequestCallback done) override;
    engine::Routine GetUserVideosByUserId(std::string token, std::string userid, int page, int pagesize,
                                          RequestCallback done) override;
    engine::Routine GetVideoDanMuInfo(std::string url, RequestCallback done) override;
    engine::Routine DownloadFile(std::string url, std::string folder, std::string fileName, ProgressCallback progress,
                                 PathCallback done) override;
};

// A video record with the fields the feed reads.
LumoraSpace::VideoInfoRef Video(const std::string& id, int format = 1, int type = 1);
// A page reply: {"code":200,"data":[...],"total":total} of videos with these ids.
std::string Page(const std::vector<std::string>& ids, int total = 0);

class FakeDanmu : public engine::Component, public IDanmuClient {
public:
    std::vector<std::string> sent;
    void SendDanmu(const std::string& mesg, bool toWebSocket) override {
        sent.push_back(mesg + (toWebSocket ? " (sent)" : ""));
    }
};

class FeedTest : public EngineTest {
protected:
    std::shared_ptr<ScriptedContent> content = std::make_shared<ScriptedContent>();
    std::unique_ptr<DeviceScope> device;
    VyrSpaceConfig* config = nullptr;
    VyrSpacePlayerManager* manager = nullptr;
    engine::ui::Text* hintText = nullptr;
    // The script of every media the players open from now on.
    engine::media::MediaScript mediaScript;

    // serverUrl and caFile point the configuration at a content service.
    explicit FeedTest(bool onDevice = false, const std::string& serverUrl = "", const std::string& caFile = "");
    ~FeedTest() override;

    // The feed the manager opened last, its requests scripted.
    VyrSpacePlayerSlideCtrl* feed() const { return manager->lockPlayer.get(); }
    VyrSpacePlayerSlideCtrl* openFeed(const LumoraSpace::VideoInfoList& list, int index);
    void script(VyrSpacePlayerSlideCtrl* feed);
    // The players of the feed in view order (top first).
    std::vector<VyrSpacePlayer*> players(VyrSpacePlayerSlideCtrl* feed) const;
    static engine::media::ScriptedBackend* backend(VyrSpacePlayer* p);
    // Ids of the videos the five views hold, "-" for none.
    std::vector<std::string> shown(VyrSpacePlayerSlideCtrl* feed) const;
    // Messages to the service since the last call, as the fake service recorded them.
    std::vector<std::string> messages();
};

}  // namespace vyrtest
