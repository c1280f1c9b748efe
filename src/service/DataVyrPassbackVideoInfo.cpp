/*
 * Builds the video state record and turns it into one line of JSON. The constructor moves its
 * texts into the fields, and ToJson writes every field, empty or not.
 */
#include "service/DataVyrPassbackVideoInfo.h"

#include <nlohmann/json.hpp>

DataVyrPassbackVideoInfo::DataVyrPassbackVideoInfo(std::string nickname_, std::string user_headimg_, bool videoIsPlay_,
                                                   std::string videoId_, std::string videoTitle_, bool videoIsVR_,
                                                   std::int32_t videoLikes_, std::int32_t videoViews_,
                                                   bool videoIsLike_, bool can_download_, bool danmuSwitch_)
    : nickname(std::move(nickname_)),
      user_headimg(std::move(user_headimg_)),
      videoIsPlay(videoIsPlay_),
      videoId(std::move(videoId_)),
      videoTitle(std::move(videoTitle_)),
      videoIsVR(videoIsVR_),
      videoLikes(videoLikes_),
      videoViews(videoViews_),
      videoIsLike(videoIsLike_),
      can_download(can_download_),
      danmuSwitch(danmuSwitch_) {}

std::string DataVyrPassbackVideoInfo::ToJson() const {
    // ordered_json keeps insertion order; plain nlohmann::json would sort the keys by name.
    nlohmann::ordered_json j;
    j["nickname"] = nickname;
    j["user_headimg"] = user_headimg;
    j["videoIsPlay"] = videoIsPlay;
    j["videoId"] = videoId;
    j["videoTitle"] = videoTitle;
    j["videoIsVR"] = videoIsVR;
    j["videoLikes"] = videoLikes;
    j["videoViews"] = videoViews;
    j["videoIsLike"] = videoIsLike;
    j["can_download"] = can_download;
    j["danmuSwitch"] = danmuSwitch;
    // -1 gives compact output without line breaks. With the replace handler, a title or nickname
    // holding invalid UTF-8 gets U+FFFD in place of the bad bytes; the default handler would
    // throw.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
