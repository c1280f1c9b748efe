#pragma once
// Where a press on a tile or an avatar leads. The catalogue screens call only
// these two functions, so the player manager and the user pages are joined
// here and nowhere else. Each call logs what it opens. The managers sit above
// the catalogue, so each installs where its route leads.
#include <functional>
#include <string>

#include "content/DataUserInfo.h"
#include "content/DataVideoInfo.h"

namespace BrowseRoutes {

// The player manager's OpenPlayerView(videoTag, record); record may be none
// (a feed of the tag's list with no start video).
void OpenPlayerView(const std::string& videoTag, const LumoraSpace::VideoInfoRef& record);
// The user-page manager's OpenUserPage(userInfo, isLocal).
void OpenUserPage(const LumoraSpace::UserInfoRef& userInfo, bool isLocal);

// Set once, at static initialisation, by the player manager and the user-page
// manager; empty (the call only logs) in a program without that manager.
std::function<void(const std::string&, const LumoraSpace::VideoInfoRef&)>& PlayerViewTarget();
std::function<void(const LumoraSpace::UserInfoRef&, bool)>& UserPageTarget();

}  // namespace BrowseRoutes
