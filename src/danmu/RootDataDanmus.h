/*
 * Three nested records follow the answer from the outside in: status code and message, then the
 * list with its count, then the single items. Each passes its members to a visitor under their
 * JSON keys.
 */
#pragma once
// The danmu list of one video, as the danmu service answers it.
#include <string>
#include <vector>

#include "content/JsonRecord.h"

struct DanmusItem {
    int id = 0;
    std::string userid;
    std::string videoid;
    std::string content;
    int danmuTime = 0;
    std::string createTime;

    template <class V>
    void fields(V&& v) {
        v("id", id);
        v("userid", userid);
        v("videoid", videoid);
        v("content", content);
        v("danmuTime", danmuTime);
        v("createTime", createTime);
    }
};

struct DataDanmus {
    std::vector<DanmusItem> danmus;
    // CreateDanmu reads no further than this, even when danmus holds more.
    int count = 0;

    template <class V>
    void fields(V&& v) {
        v("danmus", danmus);
        v("count", count);
    }
};

struct RootDataDanmus {
    int code = 0;
    std::string message;
    DataDanmus data;

    template <class V>
    void fields(V&& v) {
        v("code", code);
        v("message", message);
        v("data", data);
    }
};
