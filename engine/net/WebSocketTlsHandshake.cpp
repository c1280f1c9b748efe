// The wss: session's WebSocket handshake.
#include "engine/net/WebSocketTlsTraits.h"

namespace engine::net::detail {
VYR_WS_SESSION_HANDSHAKE(, TlsTraits)
}  // namespace engine::net::detail
