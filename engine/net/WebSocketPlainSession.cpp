// The ws: session's construction and connect step (resolve, connect); the others are in
// WebSocketPlainHandshake.cpp and WebSocketPlainTransfer.cpp.
#include "engine/net/WebSocketPlainTraits.h"

namespace engine::net::detail {

VYR_WS_SESSION_CONNECT(, PlainTraits)

std::shared_ptr<WebSocketSession> makePlainWebSocketSession(WebSocketSessionOptions options) {
    return std::make_shared<BasicWebSocketSession<PlainTraits>>(std::move(options));
}

}  // namespace engine::net::detail
