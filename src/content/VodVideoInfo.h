#pragma once
// The play-info reply of the video-on-demand lookup and its streams. Only
// the fields the program uses or hands on are kept; other keys of a stream
// (its encoding profile label, for one) are read past.
#include <string>
#include <vector>

#include "content/JsonRecord.h"

namespace LumoraSpace {

struct PlayInfoList {
    std::string CreationTime;
    std::string Status;
    std::string StreamType;
    std::string JobId;
    int Size = 0;
    int Width = 0;
    int Height = 0;
    std::string Duration;
    std::string PlayURL;
    std::string Format;
    std::string Definition;

    template <class V>
    void fields(V&& v) {
        v("CreationTime", CreationTime);
        v("Status", Status);
        v("StreamType", StreamType);
        v("JobId", JobId);
        v("Size", Size);
        v("Width", Width);
        v("Height", Height);
        v("Duration", Duration);
        v("PlayURL", PlayURL);
        v("Format", Format);
        v("Definition", Definition);
    }
};

struct VodVideoInfo {
    std::string RequestId;
    std::vector<LumoraSpace::PlayInfoList> PlayInfoList;

    template <class V>
    void fields(V&& v) {
        v("RequestId", RequestId);
        v("PlayInfoList", PlayInfoList);
    }
};

// Container formats that can be asked of the lookup; the member name is the text sent.
enum class VodFormat { mp4 = 0, mp3 = 1, m3u8 = 2, flv = 3, mpd = 4 };
const char* ToString(VodFormat f);

}  // namespace LumoraSpace
