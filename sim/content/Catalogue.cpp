/*
 * An in-memory video service: the constructor fills users, videos, plot trees, danmu, follows,
 * likes and history with repeatable data worked out from loop indexes, and the request methods
 * answer from it as JSON. A list request gathers pointers to matching videos in catalogue order,
 * Page cuts out one page, VideoJson renders each video for the viewer, and Envelope wraps the
 * result. Request methods take mutex_ first and hold it until the reply is built, because the hits
 * point straight into videos_. The helpers FindUser, FindVideo, FansOf, VideoJson, UserJson and
 * Page take no lock and rely on their caller holding it. Nothing here is written to disk, so
 * changes last as long as the object.
 */
#include "Catalogue.h"

#include <algorithm>
#include <cctype>

namespace sim {

namespace {

constexpr long long kEpochMs = 1735689600000LL;  // 2025-01-01, newest upload

// Left-pads with zeros and never shortens: pad(7, 4) gives "0007", pad(12345, 4) stays "12345".
// The width test has to come before the subtraction, which is unsigned and would wrap to a huge
// length for a longer number.
std::string pad(int n, int width) {
    std::string s = std::to_string(n);
    return std::string(width > int(s.size()) ? width - s.size() : 0, '0') + s;
}

// Leaves bytes from 0x80 up alone, so multi-byte UTF-8 characters such as Chinese titles stay
// intact. The unsigned cast is needed because std::tolower is undefined for negative values other
// than EOF.
std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x80) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// One subject in both languages; the seeding picks one of the two by the parity of the video's
// index.
struct Topic {
    const char* zh;
    const char* en;
};
// Per recommend category (food, fitness, health care, learning).
const Topic kTopics[4][4] = {
    {{"麻辣火锅", "Spicy Hotpot"},
     {"手工饺子", "Handmade Dumplings"},
     {"清晨咖啡", "Morning Coffee"},
     {"街头烧烤", "Street Barbecue"}},
    {{"晨跑", "Morning Run"}, {"瑜伽", "Yoga Flow"}, {"燃脂训练", "Fat Burn Workout"}, {"攀岩", "Rock Climbing"}},
    {{"太极", "Tai Chi Basics"}, {"养生茶", "Herbal Tea"}, {"冥想", "Guided Meditation"}, {"八段锦", "Eight Brocades"}},
    {{"英语口语", "Spoken English"},
     {"编程入门", "Learn Programming"},
     {"天文课", "Star Gazing"},
     {"书法", "Calligraphy"}},
};
// Indexed directly by format_type, which runs from 1 to 3, so slot 0 is only a filler.
const char* kFormatLabel[4] = {"", "2D", "3D", "VR"};

}  // namespace

// Built once on first use and never changed, so references and pointers into it stay valid, which
// PlayInfo relies on. A video refers to its clip by the name in the first field. The last field is
// an FFmpeg filter expression whose size must agree with the width and height beside it: "sbs"
// stacks two 640x360 pictures side by side, giving 1280x360.
const std::vector<Catalogue::Clip>& Catalogue::Clips() {
    static const std::vector<Clip> clips = {
        {"flat_a", "VYR 2D A", "flat", 640, 360, 3, "testsrc2=s=640x360:r=30"},
        {"flat_b", "VYR 2D B", "flat", 640, 360, 3, "smptehdbars=s=640x360:r=30"},
        {"flat_c", "VYR 2D C", "flat", 640, 360, 3, "testsrc=s=640x360:r=30,hue=h=150"},
        {"sbs", "VYR 3D SBS", "sbs", 1280, 360, 3,
         "testsrc2=s=640x360:r=30[l];testsrc2=s=640x360:r=30,hue=h=90[r];[l][r]hstack"},
        {"pano", "VYR 360", "pano", 1280, 640, 3,
         "gradients=s=1280x640:r=30:speed=0.02,drawgrid=w=80:h=80:t=2:c=white@0.5"},
        {"film", "VYR FILM", "flat", 854, 480, 5, "testsrc2=s=854x480:r=30,hue=h=300"},
        {"plot_a", "VYR PLOT A", "flat", 640, 360, 3, "testsrc=s=640x360:r=30,hue=h=40"},
        {"plot_b", "VYR PLOT B", "flat", 640, 360, 3, "smptebars=s=640x360:r=30,hue=h=200"},
    };
    return clips;
}

// The order of insertion into videos_ matters, since most lists are returned in it: 160 short
// videos, 6 drafts, 8 films, 3 stories. Other seeds name these ids literally (v0003, f001, iv01),
// so changing the counts or the id patterns means checking them too.
Catalogue::Catalogue() {
    users_ = {
        {"1001", "880001", "lin_xiao", "林晓", "喜欢拍美食和旅行的VR创作者。", "上海", "631152000000", kDevToken, 1,
         5230, 0, 12},
        {"1002", "880002", "alex_carter", "Alex Carter", "Climber, runner and 3D filmmaker.", "Vancouver",
         "694224000000", "6d1f0b52-3c7e-4f9a-8b21-0e4d7c9a1f35", 0, 812, 0, 4},
        {"1003", "880003", "wang_fang", "王芳", "养生、太极和书法。", "", "410227200000",
         "9a2e7c41-5b3d-4e8f-a1c6-2f7b0d8e3c54", 1, 15020, 0, 40},
        {"1004", "880004", "mika_s", "Mika", "Learning something new every day.", "Helsinki", "883612800000",
         "c4b8e2a7-1d9f-4a3c-b6e5-7f0a2d1c9e86", 0, 77, 0, 1},
    };
    // These must be ids present in users_; VideoJson leaves the names of an unknown uploader
    // empty.
    const char* uploaders[4] = {"1001", "1002", "1003", "1004"};

    // Short videos: four categories, three picture formats, mixed languages.
    for (int i = 0; i < 160; ++i) {
        Video v;
        v.id = "v" + pad(i + 1, 4);
        v.type = 1;
        // The index is read as nested counters: format changes on each step, category every 3,
        // topic every 12 and episode every 48, so one episode covers all 48 combinations. For i =
        // 50: format 1 + 2 = 3, category 16 % 4 = 0 (stored as 80), topic 4 % 4 = 0, episode 2,
        // and the even index picks Chinese, giving "麻辣火锅 第2集 VR" with id v0051.
        v.format_type = 1 + i % 3;
        int category = (i / 3) % 4;
        v.category = 80 + category;
        const Topic& t = kTopics[category][(i / 12) % 4];
        int episode = i / 48 + 1;
        v.title = i % 2 == 0 ? std::string(t.zh) + " 第" + std::to_string(episode) + "集 " + kFormatLabel[v.format_type]
                             : std::string(t.en) + " #" + std::to_string(episode) + " " + kFormatLabel[v.format_type];
        // The clip has to suit the format, as its picture layout is fixed. Format 1 occurs only
        // when i is a multiple of 3, so i % 9 is 0, 3 or 6 there, and the three flat clips take
        // turns.
        v.clip = v.format_type == 2   ? "sbs"
                 : v.format_type == 3 ? "pano"
                                      : (i % 9 == 0   ? "flat_a"
                                         : i % 9 == 3 ? "flat_b"
                                                      : "flat_c");
        v.user_id = uploaders[i % 4];
        // Each video is one hour older than the one before, so the short videos are already newest
        // first in the list. The time is kept as a decimal string of milliseconds.
        v.createtime_ts = std::to_string(kEpochMs - (long long)i * 3600 * 1000);
        // Multiplying by a prime and taking the remainder scatters the numbers while keeping them
        // the same on every run. For i = 3 the views are 100 + 23757 % 20000 = 3857 and the likes
        // 314187 % 16000 = 10187.
        v.num_views = 100 + (i * 7919) % 20000;
        v.likes = (i * 104729) % 16000;
        // Only every second short video (v0002, v0004 and so on) can be found by PlayInfo; the
        // others play from their plain video_url.
        if (i % 2 == 1) v.vod_videoid = "vod-" + v.id;
        v.can_download = i % 5 != 0;
        videos_.push_back(v);
    }
    // Own uploads of the development user that are not public: one unreviewed,
    // one rejected, the rest reviewed.
    for (int i = 0; i < 6; ++i) {
        Video v;
        v.id = "pv" + pad(i + 1, 2);
        v.type = 1;
        v.format_type = 1 + i % 3;
        v.title = i % 2 ? "Private Draft " + std::to_string(i + 1) : "私密草稿 " + std::to_string(i + 1);
        v.clip = v.format_type == 2 ? "sbs" : v.format_type == 3 ? "pano" : "flat_a";
        v.user_id = "1001";
        v.is_public = false;
        v.approve_status = i == 0 ? 0 : i == 1 ? 2 : 1;
        // Ten minutes apart, starting at the same instant as v0001, so the drafts mix with the
        // owner's public videos when UserVideos sorts by time.
        v.createtime_ts = std::to_string(kEpochMs - (long long)i * 600 * 1000);
        videos_.push_back(v);
    }
    const char* films[8][2] = {{"星际归途", "Journey Home"},
                               {"长安夜话", "Night Tales"},
                               {"The Last Lighthouse", "灯塔"},
                               {"Deep Blue", "深蓝"},
                               {"山海经", "Mountains and Seas"},
                               {"Neon Rain", "霓虹雨"},
                               {"极地", "Polar"},
                               {"Paper Moon", "纸月亮"}};
    for (int i = 0; i < 8; ++i) {
        Video v;
        v.id = "f" + pad(i + 1, 3);
        v.type = 2;
        // Just two films are not flat: f004 is side by side and f007 is a panorama.
        v.format_type = i == 3 ? 2 : i == 6 ? 3 : 1;
        v.title = films[i][0];
        v.clip = v.format_type == 2 ? "sbs" : v.format_type == 3 ? "pano" : "film";
        // Shifted by one against the short videos, so f001 belongs to user 1002 and f004 to user
        // 1001.
        v.user_id = uploaders[(i + 1) % 4];
        v.vod_videoid = "vod-" + v.id;
        v.createtime_ts = std::to_string(kEpochMs - (long long)i * 86400 * 1000);
        v.num_views = 50000 + i * 1234;
        v.likes = 3000 + i * 17;
        videos_.push_back(v);
    }
    const char* stories[3][2] = {{"雨夜来信", "p100"}, {"The Second Door", "p200"}, {"旧友重逢", "s3/p300"}};
    for (int i = 0; i < 3; ++i) {
        Video v;
        v.id = "iv" + pad(i + 1, 2);
        v.type = 10;
        v.format_type = 1;
        v.title = stories[i][0];
        v.clip = "plot_a";
        // The root of the story's plot tree. The root has no row of its own in plots_; it appears
        // there only as the ParentId of the first choices, so both spellings must match exactly,
        // slash included.
        v.iv_id = stories[i][1];
        v.user_id = uploaders[i % 4];
        v.createtime_ts = std::to_string(kEpochMs - (long long)i * 7200 * 1000);
        v.num_views = 900 + i;
        videos_.push_back(v);
    }
    // Plot trees; a node without children is an ending, named by its tag.
    plots_ = {
        {"p110", "p100", "相信她", "序章-你决定相信她", "plot_b", 8, 1},
        {"p120", "p100", "转身离开", "序章-你转身离开", "plot_a", 8, 2},
        {"p111", "p110", "守在她身边", "忠诚守护者-你一直守在她身边", "plot_b", 8, 1},
        {"p112", "p110", "据理力争", "借辩者-你说服了所有人", "plot_a", 8, 2},
        {"p121", "p120", "回忆过去", "往事难忘-那年夏天", "plot_b", 8, 1},
        {"p122", "p120", "隐瞒真相", "心虚者或绝情者-真相永远沉默", "plot_a", 8, 2},
        {"p123", "p120", "无所谓", "情感迟钝者-你什么也没察觉", "plot_b", 8, 3},
        {"p210", "p200", "Open it", "忠诚守护者-The door stays open", "plot_b", 8, 1},
        {"p220", "p200", "Walk on", "序章-The corridor goes on", "plot_a", 8, 2},
        {"p221", "p220", "Look back", "往事难忘-An old photograph", "plot_b", 8, 1},
        {"p310", "s3/p300", "打个招呼", "情感迟钝者-一切如常", "plot_b", 8, 1},
    };

    // Danmu: a crowded second 3 on the first video, a few elsewhere.
    auto addDanmu = [this](const std::string& video, const std::string& user, const std::string& text, int second) {
        Danmu d;
        d.id = nextDanmuId_++;
        d.userid = user;
        d.videoid = video;
        d.content = text;
        d.danmuTime = second;
        // The remainder keeps the seconds field between 00 and 59 once ids pass 59; the seeding
        // alone adds 66 danmu.
        d.createTime = "2025-01-01 08:00:" + pad(d.id % 60, 2);
        danmus_[video].push_back(d);
    };
    for (int i = 0; i < 25; ++i)
        addDanmu("v0001", uploaders[i % 4],
                 i % 2 ? "Wow #" + std::to_string(i + 1) : "太好看了 " + std::to_string(i + 1), 3);
    // The entry for second 3 is moved to 4, so second 3 holds exactly the 25 crowded ones and
    // second 4 holds two.
    for (int s = 1; s <= 8; ++s) addDanmu("v0001", "1002", "second " + std::to_string(s), s == 3 ? 4 : s);
    // Videos v0002 to v0012 get three danmu each, at seconds 1, 2 and 3.
    for (int v = 2; v <= 12; ++v)
        for (int s = 0; s < 3; ++s) addDanmu("v" + pad(v, 4), uploaders[(v + s) % 4], s % 2 ? "nice" : "好看", 1 + s);

    // Pairs run from follower to followed. User 1001 therefore follows one person and has two
    // fans, 1003 and 1004.
    follows_ = {{"1001", "1002"}, {"1003", "1001"}, {"1004", "1001"}, {"1002", "1003"}};
    // Pairs of viewer and video id. The seeded likes are not added to the videos' generated like
    // counts.
    likes_ = {{"1001", "v0003"}, {"1001", "v0010"}, {"1001", "f001"}};
    collects_ = {{"1001", "v0005"}, {"1001", "v0020"}, {"1001", "f002"}, {"1001", "iv01"}};
    // Most recent first, the order BrowseVideo maintains.
    history_["1001"] = {"v0002", "f001", "v0007"};
}

// The common reply shape, used by every method here that returns JSON except DanmuList. For paged
// lists, total is the number of matches before paging, not the length of data.
Json Catalogue::Envelope(int code, Json data, const std::string& message, int total, bool result) {
    Json e = Json::object();
    e["code"] = code;
    e["data"] = std::move(data);
    e["otherValue"] = "";
    e["message"] = message;
    e["result"] = result;
    e["total"] = total;
    return e;
}

std::vector<std::string> Catalogue::UserIds() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> ids;
    for (const User& u : users_) ids.push_back(u.id);
    return ids;
}

// Returns an empty id for an unknown token, which BrowseVideo treats as nobody signed in. An empty
// token is refused before the search, so it can never match a user stored without one.
std::string Catalogue::UserForToken(const std::string& token) const {
    if (token.empty()) return "";
    std::lock_guard lock(mutex_);
    for (const User& u : users_)
        if (u.token == token) return u.id;
    return "";
}

// The caller must hold mutex_. The pointer leads into users_, which is filled in the constructor
// and not changed afterwards in this code.
const Catalogue::User* Catalogue::FindUser(const std::string& id) const {
    for (const User& u : users_)
        if (u.id == id) return &u;
    return nullptr;
}

// The caller must hold mutex_ for as long as it uses the pointer, because LikeVideo, BrowseVideo
// and SetVideoPublic change the stored video through it.
Catalogue::Video* Catalogue::FindVideo(const std::string& id) {
    for (Video& v : videos_)
        if (v.id == id) return &v;
    return nullptr;
}

// Counted afresh from follows_ each time, so there is no stored total to keep in step when someone
// follows or unfollows.
int Catalogue::FansOf(const std::string& userId) const {
    int n = 0;
    for (const auto& [from, to] : follows_) n += to == userId;
    return n;
}

// The same video renders differently per viewer: is_like and is_collect are looked up for the
// viewer's id. The base must end with a slash, as the media paths are appended directly. Cover and
// video addresses come from the clip name, so many videos share the same files.
Json Catalogue::VideoJson(const std::string& base, const Video& v, const std::string& viewer) const {
    const User* u = FindUser(v.user_id);
    Json j = Json::object();
    j["id"] = v.id;
    j["user_id"] = v.user_id;
    j["user_name"] = u ? u->user_name : "";
    j["nickname"] = u ? u->nickname : "";
    j["user_headimg"] = base + "media/avatars/" + v.user_id + ".png";
    j["type"] = v.type;
    j["format_type"] = v.format_type;
    j["collection_id"] = "";
    j["collection_name"] = "";
    j["cover_img"] = base + "media/covers/" + v.clip + ".jpg";
    j["title"] = v.title;
    j["video_url"] = base + "media/clips/" + v.clip + ".mp4";
    j["video_cover_img"] = base + "media/covers/" + v.clip + ".jpg";
    j["is_like"] = likes_.count({viewer, v.id}) > 0;
    j["is_collect"] = collects_.count({viewer, v.id}) > 0;
    j["num_views"] = v.num_views;
    j["likes"] = v.likes;
    j["approve_status"] = v.approve_status;
    j["is_public"] = v.is_public;
    j["is_report"] = 0;
    j["report_reason"] = "";
    j["createtime_ts"] = v.createtime_ts;
    j["can_download"] = v.can_download;
    j["collect_count"] = 0;
    j["comments_count"] = 0;
    j["iv_id"] = v.iv_id;
    j["vod_videoid"] = v.vod_videoid;
    return j;
}

// Here followers_num carries how many people this user follows, and fans_num how many follow them;
// for the seeded user 1001 that is 1 and 2. has_follow tells whether the viewer follows this user.
Json Catalogue::UserJson(const std::string& base, const User& u, const std::string& viewer) const {
    int following = 0;
    for (const auto& [from, to] : follows_) following += from == u.id;
    Json j = Json::object();
    j["id"] = u.id;
    j["meta_id"] = u.meta_id;
    j["user_name"] = u.user_name;
    j["nickname"] = u.nickname;
    j["sex"] = u.sex;
    j["headimg"] = base + "media/avatars/" + u.id + ".png";
    j["ip_address"] = u.ip_address;
    j["need_improve_info"] = "";
    j["grade"] = 1;
    j["profile"] = u.profile;
    j["likes_num"] = u.likes_num;
    j["followers_num"] = following;
    j["friends_num"] = u.friends_num;
    j["fans_num"] = FansOf(u.id);
    j["has_follow"] = follows_.count({viewer, u.id}) > 0;
    j["meta_birthday_ts"] = u.birthday_ts;
    return j;
}

Json Catalogue::Page(const std::string& base, const std::vector<const Video*>& all, const std::string& viewer, int page,
                     int size) const {
    // Pages count from 1. Page 3 of size 20 starts at index 40 and ends before 60. A page or size
    // below 1 falls back to 1 or 10, and a size over 100 is cut to 100. A page past the end yields
    // empty data with the full total.
    if (page < 1) page = 1;
    if (size < 1) size = 10;
    size = std::min(size, 100);
    Json data = Json::array();
    // Widened before multiplying, so a very large page number does not overflow int.
    size_t from = size_t(page - 1) * size_t(size);
    for (size_t i = from; i < all.size() && i < from + size_t(size); ++i)
        data.push_back(VideoJson(base, *all[i], viewer));
    return Envelope(200, std::move(data), "success", int(all.size()));
}

Json Catalogue::QueryVideos(const std::string& base, const std::string& viewer, const std::string& key, int page,
                            int size) {
    std::lock_guard lock(mutex_);
    // Matching ignores case for ASCII letters only. An empty key is found at position 0 of every
    // title, so it lists all public videos.
    std::string needle = lowerAscii(key);
    std::vector<const Video*> hits;
    for (const Video& v : videos_)
        if (v.is_public && lowerAscii(v.title).find(needle) != std::string::npos) hits.push_back(&v);
    return Page(base, hits, viewer, page, size);
}

// Zero for type or format means no restriction on that field; when both are given, a video must
// match both.
Json Catalogue::VideosByTypeAndFormat(const std::string& base, const std::string& viewer, int type, int format,
                                      int page, int size) {
    std::lock_guard lock(mutex_);
    std::vector<const Video*> hits;
    for (const Video& v : videos_)
        if (v.is_public && (type == 0 || v.type == type) && (format == 0 || v.format_type == format))
            hits.push_back(&v);
    return Page(base, hits, viewer, page, size);
}

Json Catalogue::RecommendVideos(const std::string& base, const std::string& viewer, int category, int page, int size) {
    std::lock_guard lock(mutex_);
    std::vector<const Video*> hits;
    for (const Video& v : videos_) {
        if (!v.is_public) continue;
        // The category number mixes two kinds of filter: 2 and 10 select by video type (films and
        // stories), while 80 to 83 select short videos by their seeded category. Other numbers
        // match nothing and give an empty page.
        bool take = category == 0 || (category == 2 && v.type == 2) || (category == 10 && v.type == 10) ||
                    (category >= 80 && v.category == category);
        if (take) hits.push_back(&v);
    }
    // The partition must be stable to keep catalogue order within both groups: f001 to f008, iv01
    // to iv03, then the short videos from v0001.
    if (category == 0) {
        // The "all" page leads with films and stories.
        std::stable_partition(hits.begin(), hits.end(), [](const Video* v) { return v->type != 1; });
    }
    return Page(base, hits, viewer, page, size);
}

Json Catalogue::LikeVideo(const std::string& viewer, const std::string& id, bool like) {
    std::lock_guard lock(mutex_);
    Video* v = FindVideo(id);
    if (!v) return Envelope(404, nullptr, "video not found", 0, false);
    // The count moves only when the viewer's state really changes, so repeating a like or an
    // unlike is harmless: two likes in a row add one. The reply carries the count after the
    // change.
    bool had = likes_.count({viewer, id}) > 0;
    if (like && !had) {
        likes_.insert({viewer, id});
        ++v->likes;
    } else if (!like && had) {
        likes_.erase({viewer, id});
        v->likes = std::max(0, v->likes - 1);
    }
    return Envelope(200, v->likes, "success");
}

Json Catalogue::BrowseVideo(const std::string& viewer, const std::string& id) {
    std::lock_guard lock(mutex_);
    Video* v = FindVideo(id);
    if (!v) return Envelope(404, nullptr, "video not found", 0, false);
    // Every call counts as a view, even without a viewer; only the history needs one.
    ++v->num_views;
    if (!viewer.empty()) {
        auto& h = history_[viewer];
        // The old entry is removed before the id goes to the front, so each video appears once.
        // Browsing f001 turns v0002, f001, v0007 into f001, v0002, v0007.
        h.erase(std::remove(h.begin(), h.end(), id), h.end());
        h.insert(h.begin(), id);
    }
    return Envelope(200, v->num_views, "success");
}

Json Catalogue::SetVideoPublic(const std::string& viewer, const std::string& id, bool isPublic) {
    std::lock_guard lock(mutex_);
    Video* v = FindVideo(id);
    if (!v) return Envelope(404, nullptr, "video not found", 0, false);
    // Only the uploader may change this. Once private, the video leaves the searches and
    // recommendations but stays in the owner's UserVideos and PrivateVideos.
    if (v->user_id != viewer) return Envelope(403, nullptr, "not your video", 0, false);
    v->is_public = isPublic;
    return Envelope(200, nullptr, "success");
}

Json Catalogue::UserInfo(const std::string& base, const std::string& viewer, const std::string& userId) {
    std::lock_guard lock(mutex_);
    const User* u = FindUser(userId);
    if (!u) return Envelope(404, nullptr, "user not found", 0, false);
    return Envelope(200, UserJson(base, *u, viewer), "success");
}

Json Catalogue::UserVideos(const std::string& base, const std::string& viewer, const std::string& userId, int page,
                           int size) {
    std::lock_guard lock(mutex_);
    if (!FindUser(userId)) return Envelope(404, Json::array(), "user not found", 0, false);
    // Owners see their private and unreviewed works too, newest first.
    const bool own = viewer == userId;
    std::vector<const Video*> hits;
    for (const Video& v : videos_)
        if (v.user_id == userId && (v.is_public || own)) hits.push_back(&v);
    // Other viewers get catalogue order. The owner's list is sorted because the drafts were added
    // after the short videos whatever their time. Stability settles ties: v0001, pv01 and iv01
    // share one timestamp and keep that order.
    if (own)
        std::stable_sort(hits.begin(), hits.end(), [](const Video* a, const Video* b) {
            // The times are strings and are compared as numbers; std::stoll throws on text that is
            // not a number, so createtime_ts must always hold digits.
            return std::stoll(a->createtime_ts) > std::stoll(b->createtime_ts);
        });
    return Page(base, hits, viewer, page, size);
}

Json Catalogue::PrivateVideos(const std::string& base, const std::string& viewer, int page, int size) {
    std::lock_guard lock(mutex_);
    std::vector<const Video*> hits;
    for (const Video& v : videos_)
        if (v.user_id == viewer && !v.is_public) hits.push_back(&v);
    return Page(base, hits, viewer, page, size);
}

// Walks the videos rather than the collection, so the result is in catalogue order, not in the
// order of collecting. LikeHistory works the same way.
Json Catalogue::CollectHistory(const std::string& base, const std::string& viewer, int page, int size) {
    std::lock_guard lock(mutex_);
    std::vector<const Video*> hits;
    for (const Video& v : videos_)
        if (collects_.count({viewer, v.id})) hits.push_back(&v);
    return Page(base, hits, viewer, page, size);
}

Json Catalogue::LikeHistory(const std::string& base, const std::string& viewer, int page, int size) {
    std::lock_guard lock(mutex_);
    std::vector<const Video*> hits;
    for (const Video& v : videos_)
        if (likes_.count({viewer, v.id})) hits.push_back(&v);
    return Page(base, hits, viewer, page, size);
}

Json Catalogue::BrowseHistory(const std::string& base, const std::string& viewer, int page, int size) {
    std::lock_guard lock(mutex_);
    std::vector<const Video*> hits;
    // Follows the stored history, so the most recently browsed comes first. Ids that no longer
    // match a video are skipped. The index operator creates an empty history for a new viewer,
    // which is why this method cannot be const.
    for (const std::string& id : history_[viewer])
        if (const Video* v = FindVideo(id)) hits.push_back(v);
    return Page(base, hits, viewer, page, size);
}

Json Catalogue::FollowVideos(const std::string& base, const std::string& viewer, int page, int size) {
    std::lock_guard lock(mutex_);
    std::vector<const Video*> hits;
    for (const Video& v : videos_)
        if (v.is_public && follows_.count({viewer, v.user_id})) hits.push_back(&v);
    return Page(base, hits, viewer, page, size);
}

Json Catalogue::VideoInfo(const std::string& base, const std::string& viewer, const std::string& id) {
    std::lock_guard lock(mutex_);
    Video* v = FindVideo(id);
    // A private video gives the same reply as an unknown id to anyone but its owner, so the two
    // cannot be told apart.
    if (!v || (!v->is_public && v->user_id != viewer)) return Envelope(404, nullptr, "video not found", 0, false);
    return Envelope(200, VideoJson(base, *v, viewer), "success");
}

// State 1 follows and 0 unfollows. All checks come before the change, and a known target's fan
// count is returned even on refusal. If 1004 follows 1002 in the seeded data, the count returned
// goes from 1 to 2.
Json Catalogue::AddUserFollow(const std::string& viewer, const std::string& target, int state) {
    std::lock_guard lock(mutex_);
    if (!FindUser(target)) return Envelope(404, 0, "user not found", 0, false);
    if (target == viewer) return Envelope(400, FansOf(target), "cannot follow yourself", 0, false);
    if (state != 0 && state != 1) return Envelope(400, FansOf(target), "state must be 0 or 1", 0, false);
    if (state == 1) follows_.insert({viewer, target});
    else follows_.erase({viewer, target});
    return Envelope(200, FansOf(target), "success", 0, true);
}

Json Catalogue::MsgList(const std::string& viewer, int type, int page, int size) {
    std::lock_guard lock(mutex_);
    Json all = Json::array();
    for (int id = 1; id <= 3; ++id) {
        Json m = Json::object();
        // Messages are generated on request, not stored; only their read marks are kept. Type 2
        // yields ids 201, 202 and 203, so ids of different types do not collide.
        m["id"] = type * 100 + id;
        m["type"] = type;
        m["content"] = id == 1 ? "欢迎来到 vyrspace" : "Message " + std::to_string(id);
        m["is_read"] = readMessages_.count({viewer, type * 100 + id}) > 0;
        all.push_back(m);
    }
    return Envelope(200, all, "success", int(all.size()));
}

Json Catalogue::ReadMsg(const std::string& viewer, int type, int msgId) {
    std::lock_guard lock(mutex_);
    // Expects the full id from MsgList, such as 201. The type is already part of that number, so
    // it is not stored separately.
    readMessages_.insert({viewer, msgId});
    return Envelope(200, msgId, "success");
}

Json Catalogue::PlotChildren(const std::string& base, const std::string& id) {
    std::lock_guard lock(mutex_);
    // An id is known if it is a story's root or a plot row. This separates an ending, which
    // answers 200 with an empty list (p111), from an unknown id, which answers 404. Children come
    // out in the order of plots_, where siblings are listed by Sort.
    bool known = false;
    for (const Video& v : videos_) known = known || v.iv_id == id;
    for (const Plot& p : plots_) known = known || p.Id == id;
    if (!known) return Envelope(404, Json::array(), "plot not found", 0, false);
    Json data = Json::array();
    for (const Plot& p : plots_) {
        if (p.ParentId != id) continue;
        Json j = Json::object();
        j["Id"] = p.Id;
        j["ParentId"] = p.ParentId;
        j["PlotName"] = p.PlotName;
        j["PlotIntroduction"] = p.PlotIntroduction;
        j["VideoUrl"] = base + "media/clips/" + p.clip + ".mp4";
        j["ButtionTime"] = p.ButtionTime;
        j["Sort"] = p.Sort;
        j["IsDelete"] = false;
        j["CreateUserId"] = "1001";
        j["CreateUserName"] = "lin_xiao";
        j["CreateTime"] = "2025-01-01 08:00:00";
        j["PlotId"] = p.Id;
        data.push_back(j);
    }
    // Read before the move, since function arguments have no fixed evaluation order and a
    // moved-from value could report the wrong size.
    int n = int(data.size());
    return Envelope(200, std::move(data), "success", n);
}

Json Catalogue::PlayInfo(const std::string& base, const std::string& vodId, const std::string& formats) {
    std::lock_guard lock(mutex_);
    const Video* found = nullptr;
    // Videos without a vod id are skipped explicitly; otherwise an empty request id would match
    // them.
    for (const Video& v : videos_)
        if (!v.vod_videoid.empty() && v.vod_videoid == vodId) found = &v;
    if (!found) return Envelope(404, nullptr, "vod video not found", 0, false);
    const Clip* clip = nullptr;
    for (const Clip& c : Clips())
        if (c.name == found->clip) clip = &c;
    Json list = Json::array();
    // Adds one stream to the list. Size and duration come from the clip table, with zeros if the
    // clip is not listed; a 3 second clip reports "3.000".
    auto entry = [&](const std::string& format, const std::string& url, const std::string& definition) {
        Json p = Json::object();
        p["CreationTime"] = "2025-01-01T08:00:00Z";
        p["Status"] = "Normal";
        p["StreamType"] = "video";
        p["JobId"] = "job-" + vodId + "-" + format;
        p["Size"] = 0;
        p["Width"] = clip ? clip->width : 0;
        p["Height"] = clip ? clip->height : 0;
        p["Duration"] = clip ? std::to_string(int(clip->seconds)) + ".000" : "0";
        p["PlayURL"] = url;
        p["Format"] = format;
        p["Definition"] = definition;
        list.push_back(p);
    };
    // The added commas make the search match whole names: "mp4,m3u8" becomes ",mp4,m3u8,". A space
    // after a comma would prevent a match. The reply lists m3u8 first whatever order was asked
    // for.
    std::string wanted = "," + formats + ",";
    bool any = false;
    if (wanted.find(",m3u8,") != std::string::npos) {
        entry("m3u8", base + "media/hls/" + found->clip + "/index.m3u8", "AUTO");
        any = true;
    }
    if (wanted.find(",mp4,") != std::string::npos) {
        entry("mp4", base + "media/clips/" + found->clip + ".mp4", "OD");
        any = true;
    }
    if (!any) return Envelope(400, nullptr, "no stream in the asked formats", 0, false);
    Json data = Json::object();
    data["RequestId"] = "req-" + vodId;
    data["PlayInfoList"] = std::move(list);
    return Envelope(200, std::move(data), "success");
}

Json Catalogue::DanmuList(const std::string& videoId) {
    std::lock_guard lock(mutex_);
    Json items = Json::array();
    // Uses find rather than the index operator, so asking about a video without danmu does not
    // create an entry; the reply is then 200 with a count of 0.
    auto it = danmus_.find(videoId);
    if (it != danmus_.end()) {
        for (const Danmu& d : it->second) {
            Json j = Json::object();
            j["id"] = d.id;
            j["userid"] = d.userid;
            j["videoid"] = d.videoid;
            j["content"] = d.content;
            j["danmuTime"] = d.danmuTime;
            j["createTime"] = d.createTime;
            items.push_back(j);
        }
    }
    Json data = Json::object();
    // Must be taken before items is moved on the next line.
    data["count"] = int(items.size());
    data["danmus"] = std::move(items);
    Json reply = Json::object();
    reply["code"] = 200;
    reply["message"] = "success";
    reply["data"] = std::move(data);
    return reply;
}

bool Catalogue::AddDanmu(const std::string& videoId, const std::string& messageJson) {
    // With exceptions switched off, malformed text gives a discarded value that is not an object,
    // so the next check rejects it. Parsing and checking happen before the lock, so bad input
    // never holds up other requests.
    Json j = Json::parse(messageJson, nullptr, false);
    if (!j.is_object() || !j.contains("content") || !j["content"].is_string()) return false;
    std::string content = j["content"].get<std::string>();
    if (content.empty() || videoId.empty()) return false;
    std::lock_guard lock(mutex_);
    Danmu d;
    d.id = nextDanmuId_++;
    d.videoid = videoId;
    // Only content is required. A missing or wrongly typed userid becomes empty and danmuTime
    // becomes 0, so "5" as a string or 5.5 is stored as second 0.
    d.userid = j.contains("userid") && j["userid"].is_string() ? j["userid"].get<std::string>() : "";
    d.content = content;
    d.danmuTime = j.contains("danmuTime") && j["danmuTime"].is_number_integer() ? j["danmuTime"].get<int>() : 0;
    d.createTime = "2025-01-01 09:00:00";
    danmus_[videoId].push_back(d);
    return true;
}

}  // namespace sim
