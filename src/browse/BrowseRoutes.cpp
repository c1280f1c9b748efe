/*
 * Logs each request to open a player or user page, then calls the handler installed for that
 * route, or stops at the log if there is none. Each handler sits in a function-local static, so it
 * can be installed during static initialisation whichever source file is initialised first.
 */
#include "browse/BrowseRoutes.h"

#include "engine/core/Log.h"

namespace BrowseRoutes {

std::function<void(const std::string&, const LumoraSpace::VideoInfoRef&)>& PlayerViewTarget() {
    static std::function<void(const std::string&, const LumoraSpace::VideoInfoRef&)> target;
    return target;
}

std::function<void(const LumoraSpace::UserInfoRef&, bool)>& UserPageTarget() {
    static std::function<void(const LumoraSpace::UserInfoRef&, bool)> target;
    return target;
}

void OpenPlayerView(const std::string& videoTag, const LumoraSpace::VideoInfoRef& record) {
    // The record may be null, so its fields are read only after the check.
    engine::Log::info("BrowseRoutes.OpenPlayerView==>" + videoTag + " " +
                      (record ? record->id + " type " + std::to_string(record->type) : std::string("(no video)")));
    if (auto& open = PlayerViewTarget()) open(videoTag, record);
}

void OpenUserPage(const LumoraSpace::UserInfoRef& userInfo, bool isLocal) {
    engine::Log::info("BrowseRoutes.OpenUserPage==>" + (userInfo ? userInfo->id : std::string("(none)")) +
                      (isLocal ? " local" : ""));
    if (auto& open = UserPageTarget()) open(userInfo, isLocal);
}

}  // namespace BrowseRoutes
