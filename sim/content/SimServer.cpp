/*
 * Serves HTTPS and WebSocket connections with blocking calls, one detached thread per connection.
 * After listen has loaded the certificate and bound the port, run accepts sockets and hands each
 * to serve, which does the TLS handshake and then loops over requests. Each request is copied into
 * a SimRequest, passed to the caller's handler, and the reply written back. An upgrade request
 * moves the connection for good into serveSocket, which exchanges messages until one side ends it.
 */
#include "SimServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <thread>

namespace sim {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using TlsStream = beast::ssl_stream<tcp::socket>;

// State shared by the connection threads. They read options and tls without a lock, so neither may
// change once run has started.
struct SimServer::Impl {
    SimServerOptions options;
    // Needed to construct the sockets, but never run: all operations here are synchronous.
    asio::io_context io{1};
    ssl::context tls{ssl::context::tls_server};
    tcp::acceptor acceptor{io};

    void serve(tcp::socket socket);
    void serveSocket(TlsStream& stream, const http::request<http::string_body>& upgrade, const SimRequest& request);
    static bool write(TlsStream& stream, const SimRequest& request, const SimResponse& reply, unsigned version,
                      bool keepAlive);
};

namespace {

// Copies everything into owned strings, because Beast hands out views into req.
SimRequest toSimRequest(const http::request<http::string_body>& req) {
    SimRequest r;
    r.method = std::string(req.method_string());
    r.target = std::string(req.target());
    for (const auto& field : req) r.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    r.body = req.body();
    return r;
}

}  // namespace

SimServer::SimServer(SimServerOptions options) : impl_(new Impl) { impl_->options = std::move(options); }

SimServer::~SimServer() { delete impl_; }

bool SimServer::listen(std::string& error) {
    boost::system::error_code ec;
    // With SSL 2 and 3, TLS 1.0 and 1.1 switched off, a client needs TLS 1.2 or later.
    impl_->tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                           ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
    impl_->tls.use_certificate_chain_file(impl_->options.certFile, ec);
    if (!ec) impl_->tls.use_private_key_file(impl_->options.keyFile, ssl::context::pem, ec);
    if (ec) {
        error = "certificate: " + ec.message();
        return false;
    }
    tcp::endpoint at(asio::ip::make_address("127.0.0.1"), impl_->options.port);
    impl_->acceptor.open(at.protocol(), ec);
    // Lets a restarted service bind a fixed port while old connections on it are still in
    // TIME_WAIT.
    if (!ec) impl_->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) impl_->acceptor.bind(at, ec);
    if (!ec) impl_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error = "listen: " + ec.message();
        return false;
    }
    return true;
}

// The port really bound, which differs from the option when that was 0. Call it after a successful
// listen; local_endpoint throws on an acceptor that is not open.
uint16_t SimServer::port() const { return impl_->acceptor.local_endpoint().port(); }

void SimServer::run() {
    for (;;) {
        tcp::socket socket(impl_->io);
        boost::system::error_code ec;
        impl_->acceptor.accept(socket, ec);
        if (ec) continue;
        // The thread holds a bare pointer to impl_ and is never joined, so the SimServer must not
        // be destroyed once a connection has been accepted.
        std::thread([impl = impl_, s = std::move(socket)]() mutable { impl->serve(std::move(s)); }).detach();
    }
}

bool SimServer::Impl::write(TlsStream& stream, const SimRequest& request, const SimResponse& reply, unsigned version,
                            bool keepAlive) {
    boost::system::error_code ec;
    auto status = static_cast<http::status>(reply.status);
    // HTTP allows no body in these replies, and a client would take stray bytes for the start of
    // the next reply.
    bool noBody = request.method == "HEAD" || reply.status == 304 || reply.status == 204 || reply.status / 100 == 1;
    if (noBody) {
        http::response<http::empty_body> out{status, version};
        // set replaces an earlier field of the same name, so the last of two equal names in the
        // reply is the one sent.
        for (const auto& [name, value] : reply.headers) out.set(name, value);
        // A HEAD reply still tells the length a GET would have, without sending the body.
        if (request.method == "HEAD") out.content_length(reply.body.size());
        out.keep_alive(keepAlive);
        http::write(stream, out, ec);
    } else {
        http::response<http::string_body> out{status, version};
        for (const auto& [name, value] : reply.headers) out.set(name, value);
        out.body() = reply.body;
        out.keep_alive(keepAlive);
        // Sets Content-Length from the body, which lets the client find the end of the reply on a
        // kept-open connection.
        out.prepare_payload();
        http::write(stream, out, ec);
    }
    return !ec;
}

void SimServer::Impl::serve(tcp::socket socket) {
    TlsStream stream(std::move(socket), tls);
    boost::system::error_code ec;
    stream.handshake(ssl::stream_base::server, ec);
    if (ec) return;  // an untrusting client gives up here, before any request
    // Lives across requests because one read may already take in the start of the next request.
    beast::flat_buffer buffer;
    for (;;) {
        // A parser handles one message, hence a new one each time round.
        http::request_parser<http::string_body> parser;
        // 64 MiB, or 67108864 bytes. A larger body makes the read fail and ends the connection
        // without a reply; Beast's default limit for requests is much lower, 1 MB.
        parser.body_limit(std::uint64_t{64} * 1024 * 1024);
        http::read(stream, buffer, parser, ec);
        if (ec) break;
        http::request<http::string_body> req = parser.release();
        SimRequest request = toSimRequest(req);
        if (websocket::is_upgrade(req)) {
            serveSocket(stream, req, request);
            return;
        }
        SimResponse reply = options.onHttp ? options.onHttp(request) : SimResponse::json("{}", 404);
        // A stall goes first: the reply is thrown away and the connection closed, whatever
        // delaySeconds says.
        if (reply.stallSeconds > 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(reply.stallSeconds));
            break;
        }
        if (reply.delaySeconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(reply.delaySeconds));
        if (!write(stream, request, reply, req.version(), req.keep_alive()) || !req.keep_alive()) break;
    }
    beast::get_lowest_layer(stream).shutdown(tcp::socket::shutdown_both, ec);
    beast::get_lowest_layer(stream).close(ec);
}

void SimServer::Impl::serveSocket(TlsStream& stream, const http::request<http::string_body>& upgrade,
                                  const SimRequest& request) {
    boost::system::error_code ec;
    if (options.onSocketOpen) {
        // A refusal goes out as a plain HTTP reply, possible only before the WebSocket handshake.
        // The connection then closes as serve returns and its stream is destroyed.
        if (std::optional<SimResponse> refusal = options.onSocketOpen(request)) {
            write(stream, request, *refusal, upgrade.version(), false);
            return;
        }
    }
    // Wraps the stream by reference; serve still owns it.
    websocket::stream<TlsStream&> ws(stream);
    // The upgrade request has already been read off the wire, so it is passed in rather than read
    // again.
    ws.accept(upgrade, ec);
    if (ec) return;
    for (;;) {
        beast::flat_buffer buffer;
        // Returns one whole message, however many frames it came in.
        ws.read(buffer, ec);
        if (ec) break;
        std::string message = beast::buffers_to_string(buffer.data());
        if (!options.onSocketMessage) continue;
        if (std::optional<std::string> reply = options.onSocketMessage(request, message)) {
            // Replies go out as text messages, even when the incoming message was binary.
            ws.text(true);
            ws.write(asio::buffer(*reply), ec);
            if (ec) break;
        }
    }
    beast::get_lowest_layer(stream).close(ec);
}

}  // namespace sim
