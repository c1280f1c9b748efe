// The wss: session's close handshake.
#include "engine/net/WebSocketTlsTraits.h"

namespace engine::net::detail {
VYR_WS_SESSION_CLOSE(, TlsTraits)
}  // namespace engine::net::detail
