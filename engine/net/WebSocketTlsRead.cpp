// The wss: session's read loop.
#include "engine/net/WebSocketTlsTraits.h"

namespace engine::net::detail {
VYR_WS_SESSION_READ(, TlsTraits)
}  // namespace engine::net::detail
