#pragma once
// The start instruction the system service launches the application with:
// what to show first. Read by the common record rules, so a missing key keeps
// its default (action 0: the short-video feed) and a missing video is empty.
#include <string>

#include "content/DataLocalVideoScene.h"
#include "content/DataVideoInfo.h"
#include "content/JsonRecord.h"

namespace LumoraSpace {

struct DataAppStart {
    int action = 0;
    std::string searchKeyword;  // action 70
    int videoIndex = 0;         // carried only
    DataVideoInfo videoInfo;
    DataLocalVideoScene locationVideoData;  // action 80

    template <class V>
    void fields(V&& v) {
        v("action", action);
        v("searchKeyword", searchKeyword);
        v("videoIndex", videoIndex);
        v("videoInfo", videoInfo);
        v("locationVideoData", locationVideoData);
    }
};

// Reads an instruction; on failure returns false and says why in error.
bool ReadAppStart(std::string_view text, DataAppStart& out, std::string& error);

}  // namespace LumoraSpace
