#pragma once
// Reads a page answer of the catalogue, logging as the pages do: a transport
// failure as an error (with the endpoint and the HTTP status or transport
// error when the request layer reports them), a reply that is not JSON as an
// error (its type and size, never its text), a service code other than 200
// as a warning.
#include <optional>
#include <string>

#include "browse/ListStateView.h"
#include "content/DataVideoInfo.h"
#include "content/RootData.h"

struct VideoListReply {
    bool ok = false;  // transport 1, readable, code 200
    LoadFailure failure = LoadFailure::None;
    long httpStatus = 0;
    LumoraSpace::RootData<LumoraSpace::VideoInfoList> root;

    // A transport failure is logged "{page}：{code}", or with withText
    // "{page}：Code:{code} Result:{text}", then the cause in brackets.
    static VideoListReply Read(const std::string& page, int code, const std::optional<std::string>& text,
                               bool withText = false);
};
