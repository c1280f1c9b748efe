#pragma once
// What a grid hands a tile: the list the record came from, its place in the
// queue when it was queued, and the shared record.
#include <string>

#include "content/DataVideoInfo.h"

struct PreVideo {
    std::string videoTag;  // an EnumVideoTag member name
    int videoIndex = 0;
    LumoraSpace::VideoInfoRef videoInfo;
};
