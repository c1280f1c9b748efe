/*
 * Carries a video's description, counters and viewer flags between the JSON layer and the views.
 * The field list drives both reading and writing, and the lists built on it hold shared pointers,
 * so copying a list copies the references and not the records.
 */
#pragma once
// One video as the content service describes it. Lists hold records by
// shared reference (VideoInfoRef) so a like written by one view is seen by all.
#include <cstdint>
#include <memory>
#include <string>

#include "content/JsonRecord.h"
#include "content/VodVideoInfo.h"

namespace LumoraSpace {

struct DataVideoInfo {
    std::string id;
    std::string user_id;
    std::string user_name;
    std::string nickname;
    std::string user_headimg;
    // Kept as a plain int so that values without an EnumVideoType member survive reading and
    // writing. The recommend tile shows a badge for 2 and 10 only.
    int type = 0;
    int format_type = 0;
    std::string collection_id;
    std::string collection_name;
    std::string cover_img;
    std::string title;
    std::string video_url;
    std::string video_cover_img;
    bool is_like = false;
    bool is_collect = false;
    int num_views = 0;
    int likes = 0;
    int approve_status = 0;
    bool is_public = false;
    int is_report = 0;
    std::string report_reason;
    // Stays text as received; CreateTimeMs parses it anew on each call.
    std::string createtime_ts;
    bool can_download = false;
    int collect_count = 0;
    int comments_count = 0;
    std::string iv_id;
    std::string vod_videoid;
    VodVideoInfo vod_cacheInfo;

    // createtime_ts as Unix milliseconds; 0 when it is not decimal digits.
    std::int64_t CreateTimeMs() const;

    // The order of the calls is the order of the written keys. Writing passes through here with
    // constness cast away, so this method must only hand the members to the visitor and not change
    // them.
    template <class V>
    void fields(V&& v) {
        v("id", id);
        v("user_id", user_id);
        v("user_name", user_name);
        v("nickname", nickname);
        v("user_headimg", user_headimg);
        v("type", type);
        v("format_type", format_type);
        v("collection_id", collection_id);
        v("collection_name", collection_name);
        v("cover_img", cover_img);
        v("title", title);
        v("video_url", video_url);
        v("video_cover_img", video_cover_img);
        v("is_like", is_like);
        v("is_collect", is_collect);
        v("num_views", num_views);
        v("likes", likes);
        v("approve_status", approve_status);
        v("is_public", is_public);
        v("is_report", is_report);
        v("report_reason", report_reason);
        v("createtime_ts", createtime_ts);
        v("can_download", can_download);
        v("collect_count", collect_count);
        v("comments_count", comments_count);
        v("iv_id", iv_id);
        v("vod_videoid", vod_videoid);
        // A nested record: a missing key leaves it at its defaults.
        v("vod_cacheInfo", vod_cacheInfo);
    }
};

using VideoInfoRef = std::shared_ptr<DataVideoInfo>;
using VideoInfoList = std::vector<VideoInfoRef>;

}  // namespace LumoraSpace
