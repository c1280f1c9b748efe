/*
 * Hands the feed's content requests on to VyrVideoAPI and its downloads to ToolWebRequest, so a
 * subclass can replace single requests without touching the callers. The forwarding methods hold
 * no state: they move their strings and callbacks into the call and return the routine they get,
 * which the caller has to run. GetVideoDanMuInfo is the exception, being a coroutine that sends a
 * web request itself and waits for it. Answers arrive through the callback rather than as a return
 * value.
 */
#include "feed/FeedContentClient.h"

#include "content/ToolWebRequest.h"
#include "content/VyrVideoAPI.h"
#include "engine/net/WebRequest.h"

using LumoraSpace::VyrVideoAPI;

// The instance is built on the first call and kept by the static pointer until the program ends,
// so callers that copy the pointer share one object. The reference stays valid for the same
// reason.
const std::shared_ptr<FeedContentClient>& FeedContentClient::Default() {
    static const std::shared_ptr<FeedContentClient> client = std::make_shared<FeedContentClient>();
    return client;
}

engine::Routine FeedContentClient::BrowseVideo(std::string token, std::string id, RequestCallback done) {
    return VyrVideoAPI::IEBrowseVideo(std::move(token), std::move(id), std::move(done));
}

engine::Routine FeedContentClient::LikeVideo(std::string token, std::string id, bool isLike, RequestCallback done) {
    return VyrVideoAPI::IELikeVideo(std::move(token), std::move(id), isLike, std::move(done));
}

// Takes no token, unlike the list requests that depend on the user.
engine::Routine FeedContentClient::VodGetPlayInfo(std::string vodVideoId, std::string formats, RequestCallback done) {
    return VyrVideoAPI::IEVodGetPlayInfoRequest(std::move(vodVideoId), std::move(formats), std::move(done));
}

engine::Routine FeedContentClient::GetVideosByTypeAndFormat(std::string token, int type, int formattype, int page,
                                                            int pagesize, RequestCallback done) {
    return VyrVideoAPI::IEGetVideosByTypeAndFormat(std::move(token), type, formattype, page, pagesize, std::move(done));
}

engine::Routine FeedContentClient::GetFollowVideosList(std::string token, int page, int pagesize,
                                                       RequestCallback done) {
    return VyrVideoAPI::IEGetFollowVideosList(std::move(token), page, pagesize, std::move(done));
}

engine::Routine FeedContentClient::GetRecommendVideosByType(std::string token, int type, int page, int pagesize,
                                                            RequestCallback done) {
    return VyrVideoAPI::IEGetRecommendVideosByType(std::move(token), type, page, pagesize, std::move(done));
}

engine::Routine FeedContentClient::GetUserVideos(std::string token, int page, int pagesize, RequestCallback done) {
    return VyrVideoAPI::IEGetUserVideos(std::move(token), page, pagesize, std::move(done));
}

engine::Routine FeedContentClient::GetMyPrivateVideos(std::string token, int page, int pagesize, RequestCallback done) {
    return VyrVideoAPI::IEGetMyPrivateVideos(std::move(token), page, pagesize, std::move(done));
}

engine::Routine FeedContentClient::GetUserCollectHistory(std::string token, int page, int pagesize,
                                                         RequestCallback done) {
    return VyrVideoAPI::IEGetUserCollectHistory(std::move(token), page, pagesize, std::move(done));
}

engine::Routine FeedContentClient::GetUserLikeHistory(std::string token, int page, int pagesize, RequestCallback done) {
    return VyrVideoAPI::IEGetUserLikeHistory(std::move(token), page, pagesize, std::move(done));
}

engine::Routine FeedContentClient::GetUserVideosByUserId(std::string token, std::string userid, int page, int pagesize,
                                                         RequestCallback done) {
    return VyrVideoAPI::IEGetUserVideosByUserId(std::move(token), std::move(userid), page, pagesize, std::move(done));
}

// The search also goes out without a token; key is the only thing that selects the results.
engine::Routine FeedContentClient::QueryVideos(std::string key, int page, int pagesize, RequestCallback done) {
    return VyrVideoAPI::IEQueryVideos(std::move(key), page, pagesize, std::move(done));
}

// Reports through a path callback instead of the code and text pair that the other requests use.
engine::Routine FeedContentClient::DownloadFile(std::string url, std::string folder, std::string fileName,
                                                ProgressCallback progress, PathCallback done) {
    return LumoraSpace::ToolWebRequest::IEFileDownLoadAndSava(std::move(url), std::move(folder), std::move(fileName),
                                                              std::move(progress), std::move(done));
}

// The parameters are taken by value because the coroutine's frame must still own them after it has
// been suspended.
engine::Routine FeedContentClient::GetVideoDanMuInfo(std::string url, RequestCallback done) {
    std::unique_ptr<engine::net::WebRequest> request = engine::net::WebRequest::Get(url);
    // Uses the same time limit as the content client, set before the request is sent.
    request->setTimeout(VyrVideoAPI::timeout);
    request->sendWebRequest();
    engine::net::WebRequest* pending = request.get();  // destroying the frame aborts it
    co_await engine::WaitUntil{[pending] { return pending->isDone(); }};
    auto result = request->result();
    // An empty callback is allowed: the request still runs to its end, but nobody is told.
    if (!done) co_return;
    // Code 1 comes with the body, the same success code that LoadVyrSpaceVideoInfo tests for.
    // Otherwise the code is the numeric value of the result and there is no text.
    if (result == engine::net::WebRequest::Result::Success) done(1, request->text());
    else done(static_cast<int>(result), std::nullopt);
}
