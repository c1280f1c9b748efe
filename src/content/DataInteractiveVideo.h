/*
 * Holds one plot node as plain values and maps them to JSON through fields, which serves both
 * reading and writing.
 */
#pragma once
// One node of an interactive video's plot tree.
#include <string>

#include "content/JsonRecord.h"

namespace LumoraSpace {

struct DataInteractiveVideo {
    std::string Id;
    std::string ParentId;
    std::string PlotName;
    std::string PlotIntroduction;
    std::string VideoUrl;
    int ButtionTime = 0;
    int Sort = 0;
    bool IsDelete = false;
    std::string CreateUserId;
    std::string CreateUserName;
    std::string CreateTime;
    std::string PlotId;

    // The keys are matched exactly, capitals included, so each literal must stay as the service
    // spells it. Under a changed key, reading would leave the member at its default, for example
    // ButtionTime at 0.
    template <class V>
    void fields(V&& v) {
        v("Id", Id);
        v("ParentId", ParentId);
        v("PlotName", PlotName);
        v("PlotIntroduction", PlotIntroduction);
        v("VideoUrl", VideoUrl);
        v("ButtionTime", ButtionTime);
        v("Sort", Sort);
        v("IsDelete", IsDelete);
        v("CreateUserId", CreateUserId);
        v("CreateUserName", CreateUserName);
        v("CreateTime", CreateTime);
        v("PlotId", PlotId);
    }
};

}  // namespace LumoraSpace
