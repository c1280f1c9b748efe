#pragma once
// Internal to engine/net: the ws: stream kind, Beast's WebSocket stream over
// plain TCP. The session's steps are instantiated in WebSocketPlain*.cpp only.
#include "engine/net/BasicWebSocketSession.h"

namespace engine::net::detail {

struct PlainTraits {
    using Stream = websocket::stream<beast::tcp_stream>;
    struct Context {};

    static std::unique_ptr<Stream> makeStream(asio::io_context& io, const WebSocketSessionOptions&, Context&,
                                              std::string&) {
        return std::make_unique<Stream>(io);
    }

    template <class Then>
    static void secure(Stream&, Then then) {
        then(beast::error_code{});
    }
};

VYR_WS_SESSION_ALL(extern, PlainTraits)

}  // namespace engine::net::detail
