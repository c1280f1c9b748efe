/*
 * Hands each like change to the manager's static handler, which ignores it while no manager
 * exists.
 */
#include "users/UserPageLikeListener.h"

#include "users/UserPageManager.h"

void UserPageLikeListener::RefreshContentVideosUsers_Like(const LumoraSpace::VideoInfoRef& videoInfo) {
    UserPageManager::RefreshContentVideosUsers_Like(videoInfo);
}
