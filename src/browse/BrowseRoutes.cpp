#include "browse/BrowseRoutes.h"

#include "engine/core/Log.h"
#include "feed/VyrSpacePlayerManager.h"
#include "users/UserPageManager.h"

namespace BrowseRoutes {

void OpenPlayerView(const std::string& videoTag, const LumoraSpace::VideoInfoRef& record) {
    engine::Log::info("BrowseRoutes.OpenPlayerView==>" + videoTag + " " +
                      (record ? record->id + " type " + std::to_string(record->type) : std::string("(no video)")));
    if (VyrSpacePlayerManager* manager = VyrSpacePlayerManager::instance()) manager->OpenPlayerView(videoTag, record);
}

void OpenUserPage(const LumoraSpace::UserInfoRef& userInfo, bool isLocal) {
    engine::Log::info("BrowseRoutes.OpenUserPage==>" + (userInfo ? userInfo->id : std::string("(none)")) +
                      (isLocal ? " local" : ""));
    if (UserPageManager* manager = UserPageManager::instance()) manager->OpenUserPage(userInfo, isLocal);
}

}  // namespace BrowseRoutes
