#pragma once
// The plain request and reply the substitute service works with; the network
// side (TLS, HTTP parsing, WebSocket) stays in SimServer.cpp.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sim {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct SimRequest {
    std::string method;
    std::string target;  // path and query, as sent
    HeaderList headers;  // in the order received
    std::string body;

    // First header of that name (case-insensitive), if any.
    std::optional<std::string> header(const std::string& name) const;
    std::string path() const;  // target without its query
};

struct SimResponse {
    int status = 200;
    HeaderList headers;
    std::string body;
    // Hold the connection this long without answering, then close it.
    double stallSeconds = 0;
    // Answer normally, but only after this long (a slow network).
    double delaySeconds = 0;

    static SimResponse json(std::string body, int status = 200);
};

}  // namespace sim
