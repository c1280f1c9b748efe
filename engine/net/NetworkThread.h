#pragma once
// Internal to engine/net: the process's one network thread for WebSocket
// sessions, an Asio I/O context that outlives every connection and reaps the
// ones that were let go.
#include <boost/asio/io_context.hpp>

namespace engine::net::detail {

// Starts the thread on first use (again after a shutdown); shutdownNetwork()
// is declared in WebSocketSession.h.
boost::asio::io_context& networkContext();

}  // namespace engine::net::detail
