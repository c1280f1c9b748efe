#pragma once
// The fixture catalogue of the substitute service and the state that changes
// while it runs (likes, follows, views, history, visibility, danmu). Every
// public call takes the lock, so connection threads may call it at once.
// Replies are the service's JSON envelopes; `base` is the address media URLs
// are built on ("https://host:port/").
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sim {

using Json = nlohmann::ordered_json;

class Catalogue {
public:
    struct User {
        std::string id, meta_id, user_name, nickname, profile, ip_address, birthday_ts, token;
        int sex = 0, likes_num = 0, followers_num = 0, friends_num = 0;
    };
    struct Video {
        std::string id, user_id, title, clip, createtime_ts, iv_id, vod_videoid;
        int type = 1, format_type = 1, category = 0, num_views = 0, likes = 0, approve_status = 1;
        bool is_public = true, can_download = true;
    };
    struct Plot {
        std::string Id, ParentId, PlotName, PlotIntroduction, clip;
        int ButtionTime = 0, Sort = 0;
    };
    struct Danmu {
        int id = 0;
        std::string userid, videoid, content, createTime;
        int danmuTime = 0;
    };
    // The clips the media generator makes; videos share them.
    struct Clip {
        std::string name, label, kind;  // kind: flat, sbs, pano
        int width = 640, height = 360;
        double seconds = 3;
        std::string source;  // ffmpeg lavfi graph
    };

    Catalogue();

    static const std::vector<Clip>& Clips();
    static constexpr const char* kDevToken = "3f6c2a1e-8b4d-4c7a-9e2f-5d1b7a0c4e93";

    std::vector<std::string> UserIds() const;
    // Token -> user id; empty when the token is unknown.
    std::string UserForToken(const std::string& token) const;

    Json QueryVideos(const std::string& base, const std::string& viewer, const std::string& key, int page, int size);
    Json VideosByTypeAndFormat(const std::string& base, const std::string& viewer, int type, int format, int page,
                               int size);
    Json RecommendVideos(const std::string& base, const std::string& viewer, int category, int page, int size);
    Json LikeVideo(const std::string& viewer, const std::string& id, bool like);
    Json BrowseVideo(const std::string& viewer, const std::string& id);
    Json SetVideoPublic(const std::string& viewer, const std::string& id, bool isPublic);
    Json UserInfo(const std::string& base, const std::string& viewer, const std::string& userId);
    Json UserVideos(const std::string& base, const std::string& viewer, const std::string& userId, int page, int size);
    Json PrivateVideos(const std::string& base, const std::string& viewer, int page, int size);
    Json CollectHistory(const std::string& base, const std::string& viewer, int page, int size);
    Json LikeHistory(const std::string& base, const std::string& viewer, int page, int size);
    Json BrowseHistory(const std::string& base, const std::string& viewer, int page, int size);
    Json FollowVideos(const std::string& base, const std::string& viewer, int page, int size);
    Json VideoInfo(const std::string& base, const std::string& viewer, const std::string& id);
    Json AddUserFollow(const std::string& viewer, const std::string& target, int state);
    Json MsgList(const std::string& viewer, int type, int page, int size);
    Json ReadMsg(const std::string& viewer, int type, int msgId);
    Json PlotChildren(const std::string& base, const std::string& id);
    Json PlayInfo(const std::string& base, const std::string& vodId, const std::string& formats);
    Json DanmuList(const std::string& videoId);
    // A danmu sent over the socket; false when it is not a usable record.
    bool AddDanmu(const std::string& videoId, const std::string& messageJson);

    static Json Envelope(int code, Json data, const std::string& message, int total = 0, bool result = true);

private:
    Json VideoJson(const std::string& base, const Video& v, const std::string& viewer) const;
    Json UserJson(const std::string& base, const User& u, const std::string& viewer) const;
    Json Page(const std::string& base, const std::vector<const Video*>& all, const std::string& viewer, int page,
              int size) const;
    const User* FindUser(const std::string& id) const;
    Video* FindVideo(const std::string& id);
    int FansOf(const std::string& userId) const;

    mutable std::mutex mutex_;
    std::vector<User> users_;
    std::vector<Video> videos_;
    std::vector<Plot> plots_;
    std::map<std::string, std::vector<Danmu>> danmus_;
    int nextDanmuId_ = 1;
    std::set<std::pair<std::string, std::string>> likes_;      // (user, video)
    std::set<std::pair<std::string, std::string>> follows_;    // (follower, followed)
    std::set<std::pair<std::string, std::string>> collects_;   // (user, video)
    std::map<std::string, std::vector<std::string>> history_;  // user -> videos, latest first
    std::set<std::pair<std::string, int>> readMessages_;
};

}  // namespace sim
