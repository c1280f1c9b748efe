// The ws: session: Beast's WebSocket stream over plain TCP, instantiated here only.
#include "engine/net/BasicWebSocketSession.h"

namespace engine::net::detail {

namespace {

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

}  // namespace

std::shared_ptr<WebSocketSession> makePlainWebSocketSession(WebSocketSessionOptions options) {
    return std::make_shared<BasicWebSocketSession<PlainTraits>>(std::move(options));
}

}  // namespace engine::net::detail
