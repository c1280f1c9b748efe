// The ws: session's WebSocket handshake.
#include "engine/net/WebSocketPlainTraits.h"

namespace engine::net::detail {
VYR_WS_SESSION_HANDSHAKE(, PlainTraits)
}  // namespace engine::net::detail
