#pragma once
// The content requests of the user pages, as one replaceable object. The
// default forwards to the content client (VyrVideoAPI); tests give the page
// manager their own instance to script the answers. Main thread only.
#include <memory>
#include <string>

#include "content/RequestCallback.h"
#include "engine/core/Routine.h"

class UserContentClient {
public:
    using RequestCallback = LumoraSpace::RequestCallback;

    virtual ~UserContentClient() = default;

    // The shared default instance (stateless).
    static const std::shared_ptr<UserContentClient>& Default();

    virtual engine::Routine GetUserInfoById(std::string token, std::string userId, RequestCallback done);
    virtual engine::Routine AddUserFollow(std::string token, std::string targetUsers, int state, RequestCallback done);
    virtual engine::Routine GetUserVideos(std::string token, int page, int pagesize, RequestCallback done);
    virtual engine::Routine GetMyPrivateVideos(std::string token, int page, int pagesize, RequestCallback done);
    virtual engine::Routine GetUserCollectHistory(std::string token, int page, int pagesize, RequestCallback done);
    virtual engine::Routine GetUserLikeHistory(std::string token, int page, int pagesize, RequestCallback done);
    virtual engine::Routine GetUserBrowseHistory(std::string token, int page, int pagesize, RequestCallback done);
    virtual engine::Routine GetUserVideosByUserId(std::string token, std::string userId, int page, int pagesize,
                                                  RequestCallback done);
    virtual engine::Routine SetVideoPublic(std::string token, std::string id, bool isPublic, RequestCallback done);
};
