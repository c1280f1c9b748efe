#pragma once
// The state of the video in front of the wearer, sent to the service as the
// "video" message. Keys are the field names, in this order.
#include <cstdint>
#include <string>

struct DataVyrPassbackVideoInfo {
    std::string nickname;
    std::string user_headimg;
    bool videoIsPlay = false;
    std::string videoId;
    std::string videoTitle;
    bool videoIsVR = false;
    std::int32_t videoLikes = 0;
    std::int32_t videoViews = 0;
    bool videoIsLike = false;
    bool can_download = false;
    bool danmuSwitch = false;

    DataVyrPassbackVideoInfo() = default;
    DataVyrPassbackVideoInfo(std::string nickname, std::string user_headimg, bool videoIsPlay, std::string videoId,
                             std::string videoTitle, bool videoIsVR, std::int32_t videoLikes, std::int32_t videoViews,
                             bool videoIsLike, bool can_download, bool danmuSwitch);

    std::string ToJson() const;
};
