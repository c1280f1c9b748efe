/*
 * Sets up the video feed on scripted content and scripted media, and reads back what it does. The
 * content's requests pass a method name and a readable call text to one answering routine, with
 * standing replies prepared under the same names. The fixture's constructor resets shared state,
 * wires configuration, templates, hints and, if asked, a fake device, then hands the content to
 * the player manager. The helpers open a feed and report its players, their videos and the
 * messages sent to the device.
 */
#include "support/FeedFixture.h"

#include <nlohmann/json.hpp>

#include "scenes/FeedTemplates.h"
#include "service/VyrXRManager.h"

namespace vyrtest {

namespace {
std::string B(bool b) { return b ? "true" : "false"; }
}  // namespace

// The keys repeat the names that the request methods pass to Answer, so a change to one has to be
// made in both places.
ScriptedContent::ScriptedContent() {
    standing["BrowseVideo"] = {1, R"({"code":200})"};
    standing["LikeVideo"] = {1, R"({"code":200,"data":[]})"};
    standing["VodGetPlayInfo"] = {
        1, R"({"code":200,"data":{"PlayInfoList":[{"PlayURL":"https://vod.test/a.m3u8","Definition":"HD"}]}})"};
    // The list requests share one reply, a success that carries no videos.
    for (const char* m :
         {"GetVideosByTypeAndFormat", "GetFollowVideosList", "GetRecommendVideosByType", "GetUserVideos",
          "GetMyPrivateVideos", "GetUserCollectHistory", "GetUserLikeHistory", "GetUserVideosByUserId"})
        standing[m] = {1, R"({"code":200,"data":[]})"};
    standing["GetVideoDanMuInfo"] = {1, R"({"code":200,"data":{"danmus":[],"count":0}})"};
}

// The token stays out of the call text, here and in the other requests that take one, so expected
// texts do not depend on it: id 7 gives BrowseVideo(7).
engine::Routine ScriptedContent::BrowseVideo(std::string token, std::string id, RequestCallback done) {
    return Answer("BrowseVideo", "BrowseVideo(" + id + ")", std::move(done));
}
engine::Routine ScriptedContent::LikeVideo(std::string token, std::string id, bool isLike, RequestCallback done) {
    return Answer("LikeVideo", "LikeVideo(" + id + ", " + B(isLike) + ")", std::move(done));
}
engine::Routine ScriptedContent::VodGetPlayInfo(std::string vodVideoId, std::string formats, RequestCallback done) {
    return Answer("VodGetPlayInfo", "VodGetPlayInfo(" + vodVideoId + ", " + formats + ")", std::move(done));
}
// For type 1, format 2, page 1 and size 10 the text is GetVideosByTypeAndFormat(type 1, format 2,
// page 1, size 10).
engine::Routine ScriptedContent::GetVideosByTypeAndFormat(std::string, int type, int formattype, int page, int pagesize,
                                                          RequestCallback done) {
    return Answer("GetVideosByTypeAndFormat",
                  "GetVideosByTypeAndFormat(type " + std::to_string(type) + ", format " + std::to_string(formattype) +
                      ", page " + std::to_string(page) + ", size " + std::to_string(pagesize) + ")",
                  std::move(done));
}
engine::Routine ScriptedContent::GetFollowVideosList(std::string, int page, int pagesize, RequestCallback done) {
    return Answer("GetFollowVideosList",
                  "GetFollowVideosList(page " + std::to_string(page) + ", size " + std::to_string(pagesize) + ")",
                  std::move(done));
}
engine::Routine ScriptedContent::GetRecommendVideosByType(std::string, int type, int page, int pagesize,
                                                          RequestCallback done) {
    return Answer("GetRecommendVideosByType",
                  "GetRecommendVideosByType(type " + std::to_string(type) + ", page " + std::to_string(page) +
                      ", size " + std::to_string(pagesize) + ")",
                  std::move(done));
}
engine::Routine ScriptedContent::GetUserVideos(std::string, int page, int pagesize, RequestCallback done) {
    return Answer("GetUserVideos",
                  "GetUserVideos(page " + std::to_string(page) + ", size " + std::to_string(pagesize) + ")",
                  std::move(done));
}
engine::Routine ScriptedContent::GetMyPrivateVideos(std::string, int page, int pagesize, RequestCallback done) {
    return Answer("GetMyPrivateVideos",
                  "GetMyPrivateVideos(page " + std::to_string(page) + ", size " + std::to_string(pagesize) + ")",
                  std::move(done));
}
engine::Routine ScriptedContent::GetUserCollectHistory(std::string, int page, int pagesize, RequestCallback done) {
    return Answer("GetUserCollectHistory",
                  "GetUserCollectHistory(page " + std::to_string(page) + ", size " + std::to_string(pagesize) + ")",
                  std::move(done));
}
engine::Routine ScriptedContent::GetUserLikeHistory(std::string, int page, int pagesize, RequestCallback done) {
    return Answer("GetUserLikeHistory",
                  "GetUserLikeHistory(page " + std::to_string(page) + ", size " + std::to_string(pagesize) + ")",
                  std::move(done));
}
engine::Routine ScriptedContent::GetUserVideosByUserId(std::string, std::string userid, int page, int pagesize,
                                                       RequestCallback done) {
    return Answer("GetUserVideosByUserId",
                  "GetUserVideosByUserId(" + userid + ", page " + std::to_string(page) + ", size " +
                      std::to_string(pagesize) + ")",
                  std::move(done));
}
engine::Routine ScriptedContent::GetVideoDanMuInfo(std::string url, RequestCallback done) {
    return Answer("GetVideoDanMuInfo", "GetVideoDanMuInfo(" + url + ")", std::move(done));
}
// Not a coroutine itself, so the call is recorded at once and not when the routine first runs.
// Neither callback is called: code that waits for a path gets none.
engine::Routine ScriptedContent::DownloadFile(std::string url, std::string, std::string, ProgressCallback,
                                              PathCallback) {
    calls.push_back("DownloadFile(" + url + ")");
    // The co_return makes this lambda a coroutine that finishes without doing anything. It
    // captures nothing, so its frame may outlive the temporary lambda object.
    return [](void) -> engine::Routine { co_return; }();
}

// Fields derive from the id, so a test can tell videos apart by any of them: id 7 gives user u7,
// nickname "Author 7" and title "Video 7".
LumoraSpace::VideoInfoRef Video(const std::string& id, int format, int type) {
    auto v = std::make_shared<LumoraSpace::DataVideoInfo>();
    v->id = id;
    v->user_id = "u" + id;
    v->nickname = "Author " + id;
    v->title = "Video " + id;
    v->format_type = format;
    v->type = type;
    v->video_url = "https://media.test/" + id + ".mp4";
    v->likes = 10;
    return v;
}

std::string Page(const std::vector<std::string>& ids, int total) {
    // Starting from an explicit array makes an empty id list come out as [] and not as null.
    nlohmann::json data = nlohmann::json::array();
    for (auto& id : ids)
        data.push_back({{"id", id},
                        {"user_id", "u" + id},
                        {"title", "Video " + id},
                        {"type", 1},
                        {"format_type", 1},
                        {"video_url", "https://media.test/" + id + ".mp4"}});
    // The total is independent of the ids given, so a page can claim more videos than it carries,
    // for example two ids with a total of 5.
    return nlohmann::json{{"code", 200}, {"data", data}, {"total", total}}.dump();
}

FeedTest::FeedTest(bool onDevice, const std::string& serverUrl, const std::string& caFile) {
    ResetServiceBridge();
    app::AppSettings::Reset();
    app::AppSettings::Current().logEnabled = true;
    app::AppSettings::Current().serverUrlOverride = serverUrl;
    app::AppSettings::Current().caFile = caFile;
    Tools::Debug::isEnableLog = true;
    IDanmuClient::danmuSwitch = false;
    VyrSpacePlayerManager::ResetReportedStates();
    // Put in place before the configuration is asked for below; the destructor takes it out again,
    // so it does not reach later tests.
    VyrSpaceConfig::DefaultUserInfoRequest() = [](std::string, LumoraSpace::RequestCallback) -> engine::Routine {
        co_return;  // never answers: the tests set the login state themselves
    };
    // mediaScript is read when a backend is made and not here, so a test can still change it
    // before the players it concerns create theirs.
    scenes::RegisterFeedTemplates(engine, [this](engine::Engine& e) {
        auto b = std::make_unique<engine::media::ScriptedBackend>(e);
        b->setDefaultScript(mediaScript);
        return b;
    });

    config = VyrSpaceConfig::instance();
    config->userIsLogin = true;
    config->m_localToken();  // the development token, read before any device is attached

    engine::SceneObject* hints = engine.createObject("Hints");
    hintText = engine.createObject("Text_HintInfo", hints)->addComponent<engine::ui::Text>();
    hints->addComponent<GameHintManager>()->Text_HintInfo = hintText;

    if (onDevice) {
        // DeviceScope resets the bridge as well, but only once its fake backend is installed. This
        // call clears what the steps above may have left while no device is attached.
        ResetServiceBridge();
        device = std::make_unique<DeviceScope>();
        // This name does not begin with set, so without an entry the fake would throw a JavaError
        // on each message; the empty value stands for a call that returns nothing.
        device->service->answers["sendKeyEventToAndroid"] = engine::java::Value();
        // The reset in DeviceScope's constructor emptied this pointer, so it can only be set after
        // the device exists.
        VyrTouch::ControllerModule = VyrSDK::VyrXRManager::Instance().ControllerModule;
        // Drops the calls made during set-up, so messages() starts with those that follow.
        device->service->takeCalls();
    }
    manager = VyrSpacePlayerManager::instance();
    manager->content = content;
    tick();
}

FeedTest::~FeedTest() {
    VyrSpaceConfig::DefaultUserInfoRequest() = nullptr;
    IDanmuClient::danmuSwitch = false;
    VyrSpacePlayerManager::ResetReportedStates();
    Tools::Debug::isEnableLog = false;
    app::AppSettings::Reset();
    // Has to come before device goes, so that the bridge is released while the fake service can
    // still take its calls.
    ResetServiceBridge();
    device.reset();
}

void FeedTest::script(VyrSpacePlayerSlideCtrl* f) {
    // Reaches only the players that exist now; any created later need another call.
    for (VyrSpacePlayer* p : players(f)) p->content = content;
}

VyrSpacePlayerSlideCtrl* FeedTest::openFeed(const LumoraSpace::VideoInfoList& list, int index) {
    manager->OpenPlayerView(list, index);
    return feed();
}

// Gives at most one player for each slide, in slide order, and passes over slides without one. A
// null feed gives an empty list, so script() and shown() accept null as well.
std::vector<VyrSpacePlayer*> FeedTest::players(VyrSpacePlayerSlideCtrl* f) const {
    std::vector<VyrSpacePlayer*> out;
    if (!f) return out;
    for (engine::SceneObject* child : f->SlideChildren())
        if (auto* p = child->getComponentInChildren<VyrSpacePlayer>(true)) out.push_back(p);
    return out;
}

// Null when there is no player, when it has no media player yet, or when the backend is of another
// kind, so callers must check before use.
engine::media::ScriptedBackend* FeedTest::backend(VyrSpacePlayer* p) {
    engine::media::MediaPlayer* m = p ? p->m_Player() : nullptr;
    return m ? dynamic_cast<engine::media::ScriptedBackend*>(m->backend()) : nullptr;
}

std::vector<std::string> FeedTest::shown(VyrSpacePlayerSlideCtrl* f) const {
    std::vector<std::string> out;
    // The dash holds the place of a player without a video, so positions match those in players():
    // ids 4, none and 6 give "4", "-", "6".
    for (VyrSpacePlayer* p : players(f)) out.push_back(p->m_VideoInfo ? p->m_VideoInfo->id : "-");
    return out;
}

std::vector<std::string> FeedTest::messages() {
    std::vector<std::string> out;
    if (!device) return out;
    // Taking the calls empties the whole record: calls of other methods are lost here, and a
    // second call returns only newer messages.
    for (auto& c : device->service->takeCalls())
        if (c.rfind("sendKeyEventToAndroid", 0) == 0) out.push_back(c.substr(22, c.size() - 23));
    // The method name and its bracket take 22 characters and the closing bracket one more, so a
    // 29-character call yields its 6 characters of arguments, such as 3, "a" with the quotes kept.
    return out;
}

}  // namespace vyrtest
