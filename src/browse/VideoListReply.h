#pragma once
// Reads a page answer of the catalogue, logging as the pages do: a transport
// failure as an error, a service code other than 200 as a warning.
#include <optional>
#include <string>

#include "content/DataVideoInfo.h"
#include "content/RootData.h"

struct VideoListReply {
    bool ok = false;  // transport 1, readable, code 200
    LumoraSpace::RootData<LumoraSpace::VideoInfoList> root;

    // A transport failure is logged "{page}：{code}", or with withText
    // "{page}：Code:{code} Result:{text}".
    static VideoListReply Read(const std::string& page, int code, const std::optional<std::string>& text,
                               bool withText = false);
};
