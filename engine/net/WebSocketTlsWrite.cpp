// The wss: session's writes.
#include "engine/net/WebSocketTlsTraits.h"

namespace engine::net::detail {
VYR_WS_SESSION_WRITE(, TlsTraits)
}  // namespace engine::net::detail
