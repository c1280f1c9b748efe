/*
 * Holds one outgoing danmu and lists its members by key through a visitor.
 */
#pragma once
// One danmu the wearer sends over the WebSocket.
#include <string>

#include "content/JsonRecord.h"

struct DataVideoDanMu {
    std::string userid;
    std::string videoid;
    std::string content;
    int danmuTime = 0;

    DataVideoDanMu() = default;
    DataVideoDanMu(std::string userid, std::string videoid, std::string content, int danmuTime)
        : userid(std::move(userid)), videoid(std::move(videoid)), content(std::move(content)), danmuTime(danmuTime) {}

    // The visitor receives each member by reference under its key; a new member must be added here
    // to be visited.
    template <class V>
    void fields(V&& v) {
        v("userid", userid);
        v("videoid", videoid);
        v("content", content);
        v("danmuTime", danmuTime);
    }
};
