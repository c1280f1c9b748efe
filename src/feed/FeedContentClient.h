#pragma once
// The content requests the feed makes, as one replaceable object. The default
// forwards to the content client (VyrVideoAPI) and the file downloader; tests
// give a player or loader their own instance to script the answers.
// Stateless by default; main thread only.
#include <functional>
#include <memory>
#include <string>

#include "content/RequestCallback.h"
#include "engine/core/Routine.h"

class FeedContentClient {
public:
    using RequestCallback = LumoraSpace::RequestCallback;
    using ProgressCallback = std::function<void(float)>;
    using PathCallback = std::function<void(const std::string& path)>;

    virtual ~FeedContentClient() = default;

    // The shared default instance.
    static const std::shared_ptr<FeedContentClient>& Default();

    virtual engine::Routine BrowseVideo(std::string token, std::string id, RequestCallback done);
    virtual engine::Routine LikeVideo(std::string token, std::string id, bool isLike, RequestCallback done);
    virtual engine::Routine VodGetPlayInfo(std::string vodVideoId, std::string formats, RequestCallback done);
    virtual engine::Routine GetVideosByTypeAndFormat(std::string token, int type, int formattype, int page,
                                                     int pagesize, RequestCallback done);
    virtual engine::Routine GetFollowVideosList(std::string token, int page, int pagesize, RequestCallback done);
    virtual engine::Routine GetRecommendVideosByType(std::string token, int type, int page, int pagesize,
                                                     RequestCallback done);
    virtual engine::Routine GetUserVideos(std::string token, int page, int pagesize, RequestCallback done);
    virtual engine::Routine GetMyPrivateVideos(std::string token, int page, int pagesize, RequestCallback done);
    virtual engine::Routine GetUserCollectHistory(std::string token, int page, int pagesize, RequestCallback done);
    virtual engine::Routine GetUserLikeHistory(std::string token, int page, int pagesize, RequestCallback done);
    virtual engine::Routine GetUserVideosByUserId(std::string token, std::string userid, int page, int pagesize,
                                                  RequestCallback done);
    // The search results for key, as the search page lists them.
    virtual engine::Routine QueryVideos(std::string key, int page, int pagesize, RequestCallback done);
    // The danmu list of a video: a plain GET of the danmu service's address.
    virtual engine::Routine GetVideoDanMuInfo(std::string url, RequestCallback done);
    virtual engine::Routine DownloadFile(std::string url, std::string folder, std::string fileName,
                                         ProgressCallback progress, PathCallback done);
};
