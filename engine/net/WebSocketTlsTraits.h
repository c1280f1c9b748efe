#pragma once
// Internal to engine/net: the wss: stream kind, Beast's WebSocket stream over
// TLS. The session's steps are instantiated in WebSocketTls*.cpp only.
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <optional>

#include "engine/net/BasicWebSocketSession.h"

namespace engine::net::detail {

struct TlsTraits {
    using Stream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;
    using Context = std::optional<asio::ssl::context>;

    static std::unique_ptr<Stream> makeStream(asio::io_context& io, const WebSocketSessionOptions& o, Context& tls,
                                              std::string& error) {
        namespace ssl = asio::ssl;
        tls.emplace(ssl::context::tls_client);
        tls->set_default_verify_paths();
        if (!o.caFile.empty()) {
            beast::error_code ec;
            tls->load_verify_file(o.caFile, ec);  // an unreadable anchor adds nothing; the system's still apply
        }
        tls->set_verify_mode(ssl::verify_peer);
        auto ws = std::make_unique<Stream>(io, *tls);
        if (!SSL_set_tlsext_host_name(ws->next_layer().native_handle(), o.url.host.c_str())) {
            error = "could not set the TLS server name";
            return nullptr;
        }
        ws->next_layer().set_verify_callback(ssl::host_name_verification(o.url.host));
        return ws;
    }

    template <class Then>
    static void secure(Stream& ws, Then then) {
        ws.next_layer().async_handshake(asio::ssl::stream_base::client, std::move(then));
    }
};

VYR_WS_SESSION_ALL(extern, TlsTraits)

}  // namespace engine::net::detail
