#pragma once
// Hears the short-video player's confirmed like changes (the feed finds its
// listeners among the scene's components) and passes them to the user pages.
#include "engine/core/Component.h"
#include "feed/IVideoLikeListener.h"

class UserPageLikeListener : public engine::Component, public IVideoLikeListener {
public:
    void RefreshContentVideosUsers_Like(const LumoraSpace::VideoInfoRef& videoInfo) override;
};
