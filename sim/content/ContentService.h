#pragma once
// Routes the requests of the substitute service: the content endpoints under
// "/api/uc/v3", the danmu list and socket, the generated media, and the
// failure switches that tests turn on per endpoint.
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "Catalogue.h"
#include "RequestRecorder.h"
#include "SimHttp.h"

namespace sim {

class ContentService {
public:
    ContentService(Catalogue& catalogue, std::string mediaDir, RequestRecorder* recorder, double stallSeconds);

    void SetPort(int port) { port_ = port; }
    // "ENDPOINT=KIND", KIND one of 500 (or any status), stall, slow (the
    // normal answer, 0.3 s late), malformed, code, redirect, none. False with error set when it does not parse.
    bool SetFailure(const std::string& rule, std::string& error);

    SimResponse Handle(const SimRequest& request);
    std::optional<SimResponse> OpenSocket(const SimRequest& upgrade);
    std::optional<std::string> SocketMessage(const SimRequest& upgrade, const std::string& message);

    // The endpoint a path names: "GetUserInfo", "obtain", "media", ...
    static std::string EndpointOf(const std::string& path);

private:
    SimResponse Api(const SimRequest& request, const std::string& endpoint, const std::string& rest);
    SimResponse Media(const SimRequest& request, const std::string& relative);
    std::optional<SimResponse> Failure(const SimRequest& request, const std::string& endpoint);
    std::string Base(const SimRequest& request) const;

    Catalogue& catalogue_;
    std::string mediaDir_;
    RequestRecorder* recorder_;
    double stallSeconds_;
    int port_ = 0;
    std::mutex failuresMutex_;
    std::map<std::string, std::string> failures_;  // endpoint -> kind
};

}  // namespace sim
