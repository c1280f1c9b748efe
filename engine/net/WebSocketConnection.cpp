// The connection object of the main thread. Beast lives in the two session
// files; this one only picks the session kind and hands work over.
#include "engine/net/WebSocketConnection.h"

#include "engine/net/WebSocketSession.h"

namespace engine::net {

namespace detail {

std::optional<WebSocketUrl> parseWebSocketUrl(const std::string& url) {
    WebSocketUrl p;
    std::string rest;
    if (url.rfind("wss://", 0) == 0) {
        p.tls = true;
        rest = url.substr(6);
    } else if (url.rfind("ws://", 0) == 0) {
        rest = url.substr(5);
    } else {
        return std::nullopt;
    }
    size_t slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    p.target = slash == std::string::npos ? "/" : rest.substr(slash);
    // An IPv6 literal has colons of its own, so the brackets are handled before any search for the
    // port: "[::1]:9000" gives host "::1" and port "9000".
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string::npos) return std::nullopt;
        p.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size() && authority[close + 1] == ':') p.port = authority.substr(close + 2);
    } else {
        size_t colon = authority.rfind(':');
        p.host = authority.substr(0, colon);
        if (colon != std::string::npos) p.port = authority.substr(colon + 1);
    }
    if (p.host.empty()) return std::nullopt;
    if (p.port.empty()) p.port = p.tls ? "443" : "80";
    return p;
}

}  // namespace detail

// The handler is shared with each session because a session can outlive this object on the network
// thread; whatever the handler captures must stay valid that long. A buffer size of 0 becomes
// 1024.
WebSocketConnection::WebSocketConnection(MainThreadQueue& queue, std::string caFile, ReceiveHandler onReceive,
                                         size_t receiveBufferSize)
    : queue_(queue),
      caFile_(std::move(caFile)),
      onReceive_(std::make_shared<ReceiveHandler>(std::move(onReceive))),
      bufferSize_(receiveBufferSize ? receiveBufferSize : 1024) {}

WebSocketConnection::~WebSocketConnection() {
    // Dropping the pointer alone would not end the session, since its pending handlers keep it
    // alive.
    if (session_) session_->abandon();
}

WebSocketState WebSocketConnection::state() const { return session_ ? session_->state() : WebSocketState::None; }

AsyncOp<WebSocketResult> WebSocketConnection::connect(const std::string& url) {
    auto [op, done] = makeAsync<WebSocketResult>(queue_);
    // The previous connection, if any, closes on its own in the background.
    if (session_) session_->abandon();
    // The old session is let go before the URL is checked, so a rejected URL leaves no session and
    // state() returns None.
    session_.reset();
    std::optional<detail::WebSocketUrl> parsed = detail::parseWebSocketUrl(url);
    if (!parsed) {
        // Failures arrive through the returned operation too, so callers have one path to handle.
        done.complete({false, "not a ws:// or wss:// URL"});
        return op;
    }
    detail::WebSocketSessionOptions options{*parsed, caFile_, onReceive_, bufferSize_};
    session_ = parsed->tls ? detail::makeTlsWebSocketSession(std::move(options))
                           : detail::makePlainWebSocketSession(std::move(options));
    session_->connect(done);
    return op;
}

AsyncOp<WebSocketResult> WebSocketConnection::sendText(std::string message) {
    auto [op, done] = makeAsync<WebSocketResult>(queue_);
    if (session_) session_->send(std::move(message), done);
    else done.complete({false, "not open"});
    return op;
}

AsyncOp<WebSocketResult> WebSocketConnection::close(int code, std::string reason) {
    auto [op, done] = makeAsync<WebSocketResult>(queue_);
    if (session_) session_->close(code, std::move(reason), done);
    else done.complete({false, "not open"});
    return op;
}

void WebSocketConnection::ShutdownNetwork(std::chrono::milliseconds bound) { detail::shutdownNetwork(bound); }

}  // namespace engine::net
