#pragma once
// Told after the service confirmed a like change, so that the user's
// liked-videos page can follow.
#include "content/DataVideoInfo.h"

class IVideoLikeListener {
public:
    virtual ~IVideoLikeListener() = default;
    virtual void RefreshContentVideosUsers_Like(const LumoraSpace::VideoInfoRef& videoInfo) = 0;
};
