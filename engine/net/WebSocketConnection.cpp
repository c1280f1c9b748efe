// The only translation unit of the client that includes Beast.
#include "engine/net/WebSocketConnection.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <optional>
#include <thread>
#include <variant>

namespace engine::net {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using TlsStream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;
using PlainStream = websocket::stream<beast::tcp_stream>;

namespace {
struct ParsedUrl {
    bool tls = false;
    std::string host, port, target;
};

std::optional<ParsedUrl> parseUrl(const std::string& url) {
    ParsedUrl p;
    std::string rest;
    if (url.rfind("wss://", 0) == 0) {
        p.tls = true;
        rest = url.substr(6);
    } else if (url.rfind("ws://", 0) == 0) {
        rest = url.substr(5);
    } else {
        return std::nullopt;
    }
    size_t slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    p.target = slash == std::string::npos ? "/" : rest.substr(slash);
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string::npos) return std::nullopt;
        p.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size() && authority[close + 1] == ':') p.port = authority.substr(close + 2);
    } else {
        size_t colon = authority.rfind(':');
        p.host = authority.substr(0, colon);
        if (colon != std::string::npos) p.port = authority.substr(colon + 1);
    }
    if (p.host.empty()) return std::nullopt;
    if (p.port.empty()) p.port = p.tls ? "443" : "80";
    return p;
}
}  // namespace

struct WebSocketConnection::Impl : std::enable_shared_from_this<Impl> {
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
    ssl::context tls{ssl::context::tls_client};
    std::variant<std::monostate, std::unique_ptr<TlsStream>, std::unique_ptr<PlainStream>> stream;
    tcp::resolver resolver{io};
    std::atomic<int> state{0};
    ReceiveHandler onReceive;
    std::vector<char> buffer;
    MainThreadPoster poster;
    std::thread thread;

    template <typename Fn>
    void withStream(Fn&& fn) {
        if (auto* t = std::get_if<std::unique_ptr<TlsStream>>(&stream)) fn(**t);
        else if (auto* p = std::get_if<std::unique_ptr<PlainStream>>(&stream)) fn(**p);
    }

    void setState(WebSocketState s) { state.store(int(s)); }

    void failRead(const beast::error_code& ec) {
        if (ec == websocket::error::closed) setState(WebSocketState::Closed);
        else if (state.load() != int(WebSocketState::CloseSent) && state.load() != int(WebSocketState::Closed))
            setState(WebSocketState::Aborted);
    }

    // Fills the buffer before handing it over, unless the message ends
    // first: a long message arrives as full-buffer chunks and its tail.
    void readLoop(size_t filled = 0) {
        auto self = shared_from_this();
        withStream([&](auto& ws) {
            ws.async_read_some(asio::buffer(buffer.data() + filled, buffer.size() - filled),
                               [self, filled, &ws](beast::error_code ec, size_t n) {
                                   if (ec) {
                                       self->failRead(ec);
                                       return;
                                   }
                                   size_t total = filled + n;
                                   if (total < self->buffer.size() && !ws.is_message_done()) {
                                       self->readLoop(total);
                                       return;
                                   }
                                   if (self->onReceive) self->onReceive(std::string(self->buffer.data(), total));
                                   if (self->state.load() == int(WebSocketState::Open)) self->readLoop();
                               });
        });
    }
};

WebSocketConnection::WebSocketConnection(MainThreadQueue& queue, std::string caFile, ReceiveHandler onReceive,
                                         size_t receiveBufferSize)
    : queue_(queue), impl_(std::make_shared<Impl>()) {
    impl_->onReceive = std::move(onReceive);
    impl_->buffer.resize(receiveBufferSize ? receiveBufferSize : 1024);
    impl_->poster = queue.poster();
    impl_->tls.set_default_verify_paths();
    if (!caFile.empty()) {
        beast::error_code ec;
        impl_->tls.load_verify_file(caFile, ec);  // an unreadable anchor adds nothing; the system's still apply
    }
    impl_->tls.set_verify_mode(ssl::verify_peer);
    Impl* raw = impl_.get();
    impl_->thread = std::thread([raw] { raw->io.run(); });
}

WebSocketConnection::~WebSocketConnection() {
    auto impl = impl_;
    asio::post(impl->io, [impl] {
        impl->withStream([](auto& ws) {
            beast::error_code ec;
            beast::get_lowest_layer(ws).socket().close(ec);
        });
        impl->resolver.cancel();
        impl->work.reset();
    });
    impl->thread.join();
    impl->io.stop();
}

WebSocketState WebSocketConnection::state() const { return WebSocketState(impl_->state.load()); }

AsyncOp<WebSocketResult> WebSocketConnection::connect(const std::string& url) {
    auto [op, done] = makeAsync<WebSocketResult>(queue_);
    auto parsed = parseUrl(url);
    if (!parsed) {
        done.complete({false, "not a ws:// or wss:// URL"});
        return op;
    }
    auto impl = impl_;
    impl->setState(WebSocketState::Connecting);
    asio::post(impl->io, [impl, p = *parsed, done = done] {
        // The previous connection, if any, is dropped without a close.
        if (p.tls) {
            auto ws = std::make_unique<TlsStream>(impl->io, impl->tls);
            if (!SSL_set_tlsext_host_name(ws->next_layer().native_handle(), p.host.c_str())) {
                impl->setState(WebSocketState::Aborted);
                done.complete({false, "could not set the TLS server name"});
                return;
            }
            ws->next_layer().set_verify_callback(ssl::host_name_verification(p.host));
            impl->stream = std::move(ws);
        } else {
            impl->stream = std::make_unique<PlainStream>(impl->io);
        }
        auto fail = [impl, done](const std::string& what, const beast::error_code& ec) {
            impl->setState(WebSocketState::Aborted);
            done.complete({false, what + ": " + ec.message()});
        };
        impl->resolver.async_resolve(p.host, p.port, [impl, p, done, fail](beast::error_code ec, tcp::resolver::results_type results) {
            if (ec) return fail("resolve", ec);
            impl->withStream([&](auto& ws) {
                using Stream = std::decay_t<decltype(ws)>;
                beast::get_lowest_layer(ws).expires_after(std::chrono::seconds(10));
                beast::get_lowest_layer(ws).async_connect(results, [impl, p, done, fail, &ws](beast::error_code ec, tcp::endpoint) {
                    if (ec) return fail("connect", ec);
                    auto wsHandshake = [impl, p, done, fail, &ws]() {
                        beast::get_lowest_layer(ws).expires_never();
                        ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
                        ws.async_handshake(p.host + ":" + p.port, p.target, [impl, done, fail](beast::error_code ec) {
                            if (ec) return fail("handshake", ec);
                            impl->setState(WebSocketState::Open);
                            impl->readLoop();
                            done.complete({true, ""});
                        });
                    };
                    if constexpr (std::is_same_v<Stream, TlsStream>) {
                        ws.next_layer().async_handshake(ssl::stream_base::client, [fail, wsHandshake](beast::error_code ec) {
                            if (ec) return fail("tls", ec);
                            wsHandshake();
                        });
                    } else {
                        wsHandshake();
                    }
                });
            });
        });
    });
    return op;
}

AsyncOp<WebSocketResult> WebSocketConnection::sendText(std::string message) {
    auto [op, done] = makeAsync<WebSocketResult>(queue_);
    auto impl = impl_;
    asio::post(impl->io, [impl, msg = std::make_shared<std::string>(std::move(message)), done = done] {
        if (impl->state.load() != int(WebSocketState::Open)) {
            done.complete({false, "not open"});
            return;
        }
        impl->withStream([&](auto& ws) {
            ws.text(true);
            ws.async_write(asio::buffer(*msg), [impl, msg, done](beast::error_code ec, size_t) {
                if (ec) {
                    impl->setState(WebSocketState::Aborted);
                    done.complete({false, ec.message()});
                } else {
                    done.complete({true, ""});
                }
            });
        });
    });
    return op;
}

AsyncOp<WebSocketResult> WebSocketConnection::close(int code, std::string reason) {
    auto [op, done] = makeAsync<WebSocketResult>(queue_);
    auto impl = impl_;
    asio::post(impl->io, [impl, code, reason = std::move(reason), done = done] {
        if (impl->state.load() != int(WebSocketState::Open)) {
            done.complete({false, "not open"});
            return;
        }
        impl->setState(WebSocketState::CloseSent);
        impl->withStream([&](auto& ws) {
            websocket::close_reason why(static_cast<websocket::close_code>(code), reason);
            ws.async_close(why, [impl, done](beast::error_code ec) {
                impl->setState(ec ? WebSocketState::Aborted : WebSocketState::Closed);
                done.complete({!ec, ec ? ec.message() : ""});
            });
        });
    });
    return op;
}

}  // namespace engine::net
