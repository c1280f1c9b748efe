// The ws: session's read loop, writes and close handshake.
#include "engine/net/WebSocketPlainTraits.h"

namespace engine::net::detail {
VYR_WS_SESSION_READ(, PlainTraits)
VYR_WS_SESSION_WRITE(, PlainTraits)
VYR_WS_SESSION_CLOSE(, PlainTraits)
}  // namespace engine::net::detail
