#pragma once
// The content-service client: one static operation per endpoint, each
// returning a routine that the caller starts on one of its components. The
// routine sends the request, waits across frames and calls the callback once
// (transport code, reply text). A stopped routine calls nothing and its
// request is cancelled. Nothing here retries; a failed request is logged once
// (method, address without its query, HTTP status or transport error; never
// a header or a body), and the callback may read what became of it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/RequestCallback.h"
#include "engine/core/Routine.h"

namespace engine::net {
class WebRequest;
struct FormField;
}  // namespace engine::net

namespace LumoraSpace {

// What became of one content request, for log lines and for the screens that
// tell the user why a list did not load.
struct RequestOutcome {
    enum class Failure { None, Unreachable, Timeout, HttpStatus, Cancelled, Other };
    std::string endpoint;  // "POST https://host/api/uc/v3/Path", query stripped
    Failure failure = Failure::None;
    long httpStatus = 0;         // 0 without a reply
    std::string transportError;  // the transport's own words
    std::string contentType;     // of the reply
    uint64_t bodyBytes = 0;

    // "HTTP 500", "could not connect (Connection refused)", "no answer within 10 s", ...
    std::string Cause() const;
};

class VyrVideoAPI {
public:
    // true: the HTTP client library (the run-time transport); false: the engine
    // web request with its result codes 2 to 4.
    static inline bool useHttpClient = true;
    static inline int timeout = 10;  // seconds, the engine web request
    // Seconds, the client library; fixed at 10 in the program (tests shorten it).
    static inline double clientTimeout = 10;
    static inline std::string _vyrServerAPI;
    static inline std::vector<std::shared_ptr<engine::net::WebRequest>> activeRequests;

    // The configured base URL followed by "api/uc/v3", computed on every read.
    static std::string vyrServerAPI();
    // Where vyrServerAPI() reads the base URL (ending with "/"): installed by
    // the configuration's file, which sits above this folder; "" without one.
    static std::function<std::string()>& ServerBase();

    // Raises the per-host connection limit and adds caFile (the development
    // trust anchor; "" for none) to the system's. Called by the configuration.
    static void Init(const std::string& caFile);
    static void AddRequest(std::shared_ptr<engine::net::WebRequest> request);
    static void AbortAll();
    // Back to the start-of-run state (tests).
    static void Reset();

    static engine::Routine IEQueryVideos(std::string key, int page, int pagesize, RequestCallback callComplete);
    static engine::Routine IEGetVideosByTypeAndFormat(std::string access_token, int type, int formattype, int page,
                                                      int pagesize, RequestCallback callComplete);
    static engine::Routine IEGetVideosByTypeAndFormatTest(std::string access_token, int type, int formattype, int page,
                                                          int pagesize, RequestCallback callComplete);
    static engine::Routine IEGetRecommendVideosByType(std::string access_token, int type, int page, int pagesize,
                                                      RequestCallback callComplete);
    static engine::Routine IELikeVideo(std::string access_token, std::string id, bool is_like,
                                       RequestCallback callComplete);
    static engine::Routine IEBrowseVideo(std::string access_token, std::string id, RequestCallback callComplete);
    static engine::Routine IESetVideoPublic(std::string access_token, std::string id, bool is_public,
                                            RequestCallback callComplete);
    static engine::Routine IEGetUserInfo(std::string access_token, RequestCallback callComplete);
    static engine::Routine IEGetUserInfoById(std::string access_token, std::string userid,
                                             RequestCallback callComplete);
    static engine::Routine IEGetUserVideos(std::string access_token, int page, int pagesize,
                                           RequestCallback callComplete);
    static engine::Routine IEGetUserVideosByUserId(std::string access_token, std::string userid, int page, int pagesize,
                                                   RequestCallback callComplete);
    static engine::Routine IEGetMyPrivateVideos(std::string access_token, int page, int pagesize,
                                                RequestCallback callComplete);
    static engine::Routine IEGetUserCollectHistory(std::string access_token, int page, int pagesize,
                                                   RequestCallback callComplete);
    static engine::Routine IEGetUserLikeHistory(std::string access_token, int page, int pagesize,
                                                RequestCallback callComplete);
    static engine::Routine IEGetUserBrowseHistory(std::string access_token, int page, int pagesize,
                                                  RequestCallback callComplete);
    static engine::Routine IEGetFollowVideosList(std::string access_token, int page, int pagesize,
                                                 RequestCallback callComplete);
    static engine::Routine IEGetVideoInfoById(std::string access_token, std::string id, RequestCallback callComplete);
    static engine::Routine IEAddUserFollow(std::string access_token, std::string targetUsers, int state,
                                           RequestCallback callComplete);
    static engine::Routine IEGetMsgList(std::string access_token, int type, int page, int pagesize,
                                        RequestCallback callComplete);
    static engine::Routine IEReadMsg(std::string access_token, int type, int msgid, RequestCallback callComplete);
    static engine::Routine IEGetVideoPlotById(std::string id, RequestCallback callComplete);
    static engine::Routine IEVodGetPlayInfoRequest(std::string videoid, std::string formats,
                                                   RequestCallback callComplete);

    // The outcome of the request whose callback is running now; none outside
    // a callback of this client (a replaced client, a test script).
    static const RequestOutcome* CurrentOutcome();
    // url without user info, query or fragment: safe for a log line.
    static std::string UrlForLog(const std::string& url);

    // One content request as the endpoints describe it.
    struct ContentCall {
        enum class Kind { Form, Json, Get };
        Kind kind = Kind::Form;
        std::string path;                                         // after vyrServerAPI, starting with "/"
        std::optional<std::string> token;                         // the "access_token" header
        std::vector<std::pair<std::string, std::string>> fields;  // Form, in order
        std::string json;                                         // Json
    };
    static engine::Routine Send(ContentCall call, RequestCallback callComplete);
};

}  // namespace LumoraSpace
