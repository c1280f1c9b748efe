// The wss: session's connect step: resolve, connect, TLS handshake.
#include "engine/net/WebSocketTlsTraits.h"

namespace engine::net::detail {
VYR_WS_SESSION_CONNECT(, TlsTraits)
}  // namespace engine::net::detail
