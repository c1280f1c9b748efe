/*
 * Passes every user-page request on to the VyrVideoAPI call of the matching name and returns the
 * routine that call gives back. The methods add no checks and keep no state, so one default object
 * can serve all pages. Callers await the routine or start it on a component, and the answer
 * reaches them through done. The methods are virtual, so a replacement only has to override the
 * requests it wants to answer itself.
 */
#include "users/UserContentClient.h"

#include "content/VyrVideoAPI.h"

using LumoraSpace::VyrVideoAPI;

// Built on the first call and shared from then on. Callers that copy the pointer share ownership
// of the same object.
const std::shared_ptr<UserContentClient>& UserContentClient::Default() {
    static const std::shared_ptr<UserContentClient> client = std::make_shared<UserContentClient>();
    return client;
}

// Strings come by value and are moved on, here and in the methods below, so a caller may pass
// temporaries.
engine::Routine UserContentClient::GetUserInfoById(std::string token, std::string userId, RequestCallback done) {
    return VyrVideoAPI::IEGetUserInfoById(std::move(token), std::move(userId), std::move(done));
}

// The user page sends state 1 to follow and 0 to unfollow.
engine::Routine UserContentClient::AddUserFollow(std::string token, std::string targetUsers, int state,
                                                 RequestCallback done) {
    return VyrVideoAPI::IEAddUserFollow(std::move(token), std::move(targetUsers), state, std::move(done));
}

// Takes no user ID, unlike GetUserVideosByUserId, which names whose videos are wanted.
engine::Routine UserContentClient::GetUserVideos(std::string token, int page, int pagesize, RequestCallback done) {
    return VyrVideoAPI::IEGetUserVideos(std::move(token), page, pagesize, std::move(done));
}

engine::Routine UserContentClient::GetMyPrivateVideos(std::string token, int page, int pagesize, RequestCallback done) {
    return VyrVideoAPI::IEGetMyPrivateVideos(std::move(token), page, pagesize, std::move(done));
}

engine::Routine UserContentClient::GetUserCollectHistory(std::string token, int page, int pagesize,
                                                         RequestCallback done) {
    return VyrVideoAPI::IEGetUserCollectHistory(std::move(token), page, pagesize, std::move(done));
}

engine::Routine UserContentClient::GetUserLikeHistory(std::string token, int page, int pagesize, RequestCallback done) {
    return VyrVideoAPI::IEGetUserLikeHistory(std::move(token), page, pagesize, std::move(done));
}

engine::Routine UserContentClient::GetUserBrowseHistory(std::string token, int page, int pagesize,
                                                        RequestCallback done) {
    return VyrVideoAPI::IEGetUserBrowseHistory(std::move(token), page, pagesize, std::move(done));
}

engine::Routine UserContentClient::GetUserVideosByUserId(std::string token, std::string userId, int page, int pagesize,
                                                         RequestCallback done) {
    return VyrVideoAPI::IEGetUserVideosByUserId(std::move(token), std::move(userId), page, pagesize, std::move(done));
}

engine::Routine UserContentClient::SetVideoPublic(std::string token, std::string id, bool isPublic,
                                                  RequestCallback done) {
    return VyrVideoAPI::IESetVideoPublic(std::move(token), std::move(id), isPublic, std::move(done));
}
