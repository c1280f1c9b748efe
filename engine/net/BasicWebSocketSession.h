#pragma once
// Internal to engine/net: the session over one Beast stream type. Each
// asynchronous step (connect, WebSocket handshake, read, write, close)
// instantiates its own stack of Beast and Asio operations, the heaviest code
// of the library, so each is compiled in a file of its own per stream kind,
// in parallel: the traits headers (WebSocketTlsTraits.h,
// WebSocketPlainTraits.h) declare the steps' instantiations extern, and the
// WebSocketTls*.cpp and WebSocketPlain*.cpp files define them
// (VYR_WS_SESSION_* below). Everything below runs on the network thread
// unless it says otherwise.
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <deque>
#include <type_traits>

#include "engine/net/NetworkThread.h"
#include "engine/net/WebSocketSession.h"

namespace engine::net::detail {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

constexpr auto kConnectTimeout = std::chrono::seconds(10);
constexpr auto kHandshakeTimeout = std::chrono::seconds(10);
// A connection that was let go gets this long for the close handshake.
constexpr auto kAbandonedCloseBound = std::chrono::seconds(2);

// Traits supplies: Stream (the websocket stream) and Context (what the
// streams share: the TLS context, or nothing); makeStream(io, options,
// context, error) -> std::unique_ptr<Stream> (null with error set);
// secure(stream, then) runs the TLS handshake (or nothing), then then(ec).
template <class Traits>
class BasicWebSocketSession final : public WebSocketSession,
                                    public std::enable_shared_from_this<BasicWebSocketSession<Traits>> {
public:
    using Stream = typename Traits::Stream;

    explicit BasicWebSocketSession(WebSocketSessionOptions options)
        : io_(networkContext()), options_(std::move(options)), resolver_(io_), deadline_(io_) {
        buffer_.resize(options_.bufferSize ? options_.bufferSize : 1024);
    }

    // Any thread.
    void connect(WebSocketCompletion done) override {
        setState(WebSocketState::Connecting);
        asio::post(io_, [self = this->shared_from_this(), done] { self->startConnect(done); });
    }
    void send(std::string text, WebSocketCompletion done) override {
        asio::post(io_, [self = this->shared_from_this(), text = std::move(text), done]() mutable {
            self->queueWrite(std::move(text), done);
        });
    }
    void close(int code, std::string reason, WebSocketCompletion done) override {
        asio::post(io_, [self = this->shared_from_this(), code, reason = std::move(reason), done] {
            self->startClose(code, reason, done);
        });
    }
    void abandon() override {
        asio::post(io_, [self = this->shared_from_this()] { self->letGo(); });
    }

private:
    // Resolve, connect, secure, WebSocket handshake.
    void startConnect(const WebSocketCompletion& done);
    void onResolved(const WebSocketCompletion& done, const tcp::resolver::results_type& results);
    void startHandshake(const WebSocketCompletion& done);

    void fail(const WebSocketCompletion& done, const std::string& what, const beast::error_code& ec) {
        setState(WebSocketState::Aborted);
        drop();
        done.complete({false, ec ? what + ": " + ec.message() : what});
    }

    // Closes the socket and stops the stream's own timer (a declined upgrade
    // leaves its handshake timer running): nothing of this session waits on.
    void drop() {
        deadline_.cancel();
        resolver_.cancel();
        if (!ws_) return;
        ws_->set_option(websocket::stream_base::timeout{websocket::stream_base::none(), websocket::stream_base::none(),
                                                        false});
        beast::error_code ec;
        beast::get_lowest_layer(*ws_).socket().close(ec);
    }

    // Fills the buffer before handing it over, unless the message ends
    // first: a long message arrives as full-buffer chunks and its tail.
    void readLoop(size_t filled);

    void onReadEnded(const beast::error_code& ec) {
        WebSocketState s = state();
        if (ec == websocket::error::closed) setState(WebSocketState::Closed);
        else if (s != WebSocketState::CloseSent && s != WebSocketState::Closed) setState(WebSocketState::Aborted);
        if (state() == WebSocketState::Aborted) drop();
    }

    // One frame on the wire at a time; later sends wait their turn.
    void queueWrite(std::string text, const WebSocketCompletion& done) {
        if (state() != WebSocketState::Open || abandoned_) return done.complete({false, "not open"});
        writes_.push_back({std::move(text), done});
        if (writes_.size() == 1) writeNext();
    }

    void writeNext();

    void startClose(int code, const std::string& reason, const WebSocketCompletion& done);

    void letGo() {
        if (abandoned_) return;
        abandoned_ = true;
        closeAbandoned();
    }

    void closeAbandoned();

    struct Write {
        std::string text;
        WebSocketCompletion done;
    };

    asio::io_context& io_;
    WebSocketSessionOptions options_;
    typename Traits::Context tlsContext_;
    tcp::resolver resolver_;
    asio::steady_timer deadline_;
    std::unique_ptr<Stream> ws_;
    std::vector<char> buffer_;
    std::deque<Write> writes_;
    bool abandoned_ = false;
};

template <class Traits>
void BasicWebSocketSession<Traits>::startConnect(const WebSocketCompletion& done) {
    if (abandoned_) return;
    std::string error;
    ws_ = Traits::makeStream(io_, options_, tlsContext_, error);
    if (!ws_) return fail(done, error, {});
    auto self = this->shared_from_this();
    resolver_.async_resolve(options_.url.host, options_.url.port,
                            [self, done](beast::error_code ec, tcp::resolver::results_type results) {
                                if (ec) return self->fail(done, "resolve", ec);
                                self->onResolved(done, results);
                            });
}

template <class Traits>
void BasicWebSocketSession<Traits>::onResolved(const WebSocketCompletion& done,
                                               const tcp::resolver::results_type& results) {
    if (abandoned_) return fail(done, "connect", asio::error::operation_aborted);
    auto self = this->shared_from_this();
    beast::get_lowest_layer(*ws_).expires_after(kConnectTimeout);
    beast::get_lowest_layer(*ws_).async_connect(results, [self, done](beast::error_code ec, const tcp::endpoint&) {
        if (ec) return self->fail(done, "connect", ec);
        Traits::secure(*self->ws_, [self, done](beast::error_code ec) {
            if (ec) return self->fail(done, "tls", ec);
            self->startHandshake(done);
        });
    });
}

template <class Traits>
void BasicWebSocketSession<Traits>::startHandshake(const WebSocketCompletion& done) {
    beast::get_lowest_layer(*ws_).expires_never();
    websocket::stream_base::timeout opt = websocket::stream_base::timeout::suggested(beast::role_type::client);
    opt.handshake_timeout = kHandshakeTimeout;
    ws_->set_option(opt);
    auto self = this->shared_from_this();
    const WebSocketUrl& u = options_.url;
    ws_->async_handshake(u.host + ":" + u.port, u.target, [self, done](beast::error_code ec) {
        if (ec) return self->fail(done, "handshake", ec);
        if (self->abandoned_) {
            self->setState(WebSocketState::Open);
            self->closeAbandoned();
            return done.complete({false, "closed before it opened"});
        }
        self->setState(WebSocketState::Open);
        self->readLoop(0);
        done.complete({true, ""});
    });
}

template <class Traits>
void BasicWebSocketSession<Traits>::readLoop(size_t filled) {
    auto self = this->shared_from_this();
    ws_->async_read_some(asio::buffer(buffer_.data() + filled, buffer_.size() - filled),
                         [self, filled](beast::error_code ec, size_t n) {
                             if (ec) return self->onReadEnded(ec);
                             size_t total = filled + n;
                             if (total < self->buffer_.size() && !self->ws_->is_message_done())
                                 return self->readLoop(total);
                             if (*self->options_.onReceive)
                                 (*self->options_.onReceive)(std::string(self->buffer_.data(), total));
                             if (self->state() == WebSocketState::Open) self->readLoop(0);
                         });
}

template <class Traits>
void BasicWebSocketSession<Traits>::writeNext() {
    if (writes_.empty()) return;
    auto self = this->shared_from_this();
    ws_->text(true);
    ws_->async_write(asio::buffer(writes_.front().text), [self](beast::error_code ec, size_t) {
        Write w = std::move(self->writes_.front());
        self->writes_.pop_front();
        if (ec) {
            if (self->state() == WebSocketState::Open) self->setState(WebSocketState::Aborted);
            w.done.complete({false, ec.message()});
            for (Write& rest : self->writes_) rest.done.complete({false, ec.message()});
            self->writes_.clear();
            return;
        }
        w.done.complete({true, ""});
        self->writeNext();
    });
}

template <class Traits>
void BasicWebSocketSession<Traits>::startClose(int code, const std::string& reason, const WebSocketCompletion& done) {
    if (state() != WebSocketState::Open) return done.complete({false, "not open"});
    setState(WebSocketState::CloseSent);
    auto self = this->shared_from_this();
    websocket::close_reason why(static_cast<websocket::close_code>(code), reason);
    ws_->async_close(why, [self, done](beast::error_code ec) {
        self->setState(ec ? WebSocketState::Aborted : WebSocketState::Closed);
        if (ec) self->drop();
        else self->deadline_.cancel();
        done.complete({!ec, ec ? ec.message() : ""});
    });
}

template <class Traits>
void BasicWebSocketSession<Traits>::closeAbandoned() {
    WebSocketState s = state();
    if (s != WebSocketState::Open && s != WebSocketState::CloseSent) return drop();
    auto self = this->shared_from_this();
    if (s == WebSocketState::Open) {
        setState(WebSocketState::CloseSent);
        ws_->async_close(websocket::close_reason(websocket::close_code::normal), [self](beast::error_code ec) {
            self->setState(ec ? WebSocketState::Aborted : WebSocketState::Closed);
            self->drop();
        });
    }
    // The peer may never answer the close.
    deadline_.expires_after(kAbandonedCloseBound);
    deadline_.async_wait([self](beast::error_code ec) {
        if (!ec) self->drop();
    });
}

// The steps' explicit instantiations: VYR_WS_SESSION_CONNECT(extern, Traits)
// declares them (every file that makes a session), VYR_WS_SESSION_CONNECT(,
// Traits) defines them (one file per step and kind). EXTERN is a keyword or
// nothing, so it cannot stand in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define VYR_WS_SESSION_CONNECT(EXTERN, TRAITS)                                                    \
    EXTERN template void BasicWebSocketSession<TRAITS>::startConnect(const WebSocketCompletion&); \
    EXTERN template void BasicWebSocketSession<TRAITS>::onResolved(const WebSocketCompletion&,    \
                                                                   const tcp::resolver::results_type&);
#define VYR_WS_SESSION_HANDSHAKE(EXTERN, TRAITS) \
    EXTERN template void BasicWebSocketSession<TRAITS>::startHandshake(const WebSocketCompletion&);
#define VYR_WS_SESSION_READ(EXTERN, TRAITS) EXTERN template void BasicWebSocketSession<TRAITS>::readLoop(size_t);
#define VYR_WS_SESSION_WRITE(EXTERN, TRAITS) EXTERN template void BasicWebSocketSession<TRAITS>::writeNext();
#define VYR_WS_SESSION_CLOSE(EXTERN, TRAITS)                                                    \
    EXTERN template void BasicWebSocketSession<TRAITS>::startClose(int, const std::string&,     \
                                                                   const WebSocketCompletion&); \
    EXTERN template void BasicWebSocketSession<TRAITS>::closeAbandoned();
// NOLINTEND(bugprone-macro-parentheses)
#define VYR_WS_SESSION_ALL(EXTERN, TRAITS)   \
    VYR_WS_SESSION_CONNECT(EXTERN, TRAITS)   \
    VYR_WS_SESSION_HANDSHAKE(EXTERN, TRAITS) \
    VYR_WS_SESSION_READ(EXTERN, TRAITS)      \
    VYR_WS_SESSION_WRITE(EXTERN, TRAITS)     \
    VYR_WS_SESSION_CLOSE(EXTERN, TRAITS)

}  // namespace engine::net::detail
