// The wss: session's construction; its steps are in the other WebSocketTls*.cpp.
#include "engine/net/WebSocketTlsTraits.h"

namespace engine::net::detail {

std::shared_ptr<WebSocketSession> makeTlsWebSocketSession(WebSocketSessionOptions options) {
    return std::make_shared<BasicWebSocketSession<TlsTraits>>(std::move(options));
}

}  // namespace engine::net::detail
