/*
 * Gives requests header and path lookups and builds JSON replies. Nothing is cached: each lookup
 * scans or cuts the stored request again.
 */
#include "SimHttp.h"

#include <strings.h>

namespace sim {

std::optional<std::string> SimRequest::header(const std::string& name) const {
    for (const auto& [n, v] : headers)
        if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
    return std::nullopt;
}

std::string SimRequest::path() const {
    // "/a/b?x=1" gives "/a/b"; a target without '?' comes back whole.
    auto q = target.find('?');
    return q == std::string::npos ? target : target.substr(0, q);
}

SimResponse SimResponse::json(std::string body, int status) {
    SimResponse r;
    r.status = status;
    r.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
    r.body = std::move(body);
    return r;
}

}  // namespace sim
