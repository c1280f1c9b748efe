#pragma once
// HTTPS and WSS on one loopback port. Every connection runs on its own thread;
// the handlers must be thread-safe.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "SimHttp.h"

namespace sim {

struct SimServerOptions {
    uint16_t port = 0;  // 0: the system picks one
    std::string certFile;
    std::string keyFile;
    std::function<SimResponse(const SimRequest&)> onHttp;
    // A text message on a WebSocket opened at path; the optional reply is sent back.
    std::function<std::optional<std::string>(const SimRequest& upgrade, const std::string& message)> onSocketMessage;
    // Called with the upgrade request before accepting; a reply refuses it.
    std::function<std::optional<SimResponse>(const SimRequest& upgrade)> onSocketOpen;
};

class SimServer {
public:
    explicit SimServer(SimServerOptions options);
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    // Binds and listens; false with error set on failure.
    bool listen(std::string& error);
    uint16_t port() const;
    // Accepts connections until the process ends.
    void run();

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace sim
