#pragma once
// Internal to engine/net: one connection attempt of a WebSocketConnection and
// its whole life on the network thread. No Beast here; the two stream kinds
// are built in translation units of their own (WebSocketTls*.cpp,
// WebSocketPlain*.cpp) from BasicWebSocketSession.h.
//
// Every member function may be called from the main thread; each posts its
// work to the network thread and never waits. Pending handlers hold the
// session, so it lives until the last of them has run there.
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "engine/net/WebSocketConnection.h"

namespace engine::net::detail {

struct WebSocketUrl {
    bool tls = false;
    std::string host, port, target;
};
std::optional<WebSocketUrl> parseWebSocketUrl(const std::string& url);

using WebSocketCompletion = AsyncCompleter<WebSocketResult>;

struct WebSocketSessionOptions {
    WebSocketUrl url;
    std::string caFile;
    std::shared_ptr<WebSocketConnection::ReceiveHandler> onReceive;
    size_t bufferSize = 1024;
};

class WebSocketSession {
public:
    virtual ~WebSocketSession() = default;
    WebSocketState state() const { return WebSocketState(state_.load()); }

    virtual void connect(WebSocketCompletion done) = 0;
    virtual void send(std::string text, WebSocketCompletion done) = 0;
    virtual void close(int code, std::string reason, WebSocketCompletion done) = 0;
    // The owner let go: an open connection is closed politely within a short
    // bound, anything else is dropped at once.
    virtual void abandon() = 0;

protected:
    void setState(WebSocketState s) { state_.store(int(s)); }
    std::atomic<int> state_{int(WebSocketState::None)};
};

// Lets pending work finish for at most `bound`, then stops and joins the
// network thread; if even that hangs, the thread is left behind with a warning.
void shutdownNetwork(std::chrono::milliseconds bound);

std::shared_ptr<WebSocketSession> makeTlsWebSocketSession(WebSocketSessionOptions options);
std::shared_ptr<WebSocketSession> makePlainWebSocketSession(WebSocketSessionOptions options);

}  // namespace engine::net::detail
