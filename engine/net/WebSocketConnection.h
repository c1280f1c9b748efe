#pragma once
// One client WebSocket connection over TLS (wss:) or plain TCP (ws:). All
// network work runs on the process's one network thread; connect, send and
// close complete on the main thread through AsyncOps. Received text is handed
// to a callback on the network thread in chunks of at most the receive buffer
// size; fragments are not joined.
//
// TLS peers are always verified against the system's trust store plus an
// optional extra anchor; verification cannot be turned off.
//
// Threading: state() is readable from any thread. Everything else is called
// on the main thread, and nothing here waits: a connection that is replaced
// (connect again) or destroyed is closed politely (within a short bound) or
// dropped, and reaped, on the network thread. ShutdownNetwork() ends that
// thread at program exit.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/AsyncOp.h"

namespace engine::net {

// Numbering of the connection states as callers store them.
enum class WebSocketState {
    None = 0,
    Connecting = 1,
    Open = 2,
    CloseSent = 3,
    CloseReceived = 4,
    Closed = 5,
    Aborted = 6
};

struct WebSocketResult {
    bool ok = false;
    std::string error;  // empty on success
};

namespace detail {
class WebSocketSession;
}

class WebSocketConnection {
public:
    using ReceiveHandler = std::function<void(const std::string& chunk)>;  // network thread

    // caFile: extra trust anchor (PEM), added to the system's; may be empty.
    WebSocketConnection(MainThreadQueue& queue, std::string caFile, ReceiveHandler onReceive,
                        size_t receiveBufferSize = 1024);
    ~WebSocketConnection();
    WebSocketConnection(const WebSocketConnection&) = delete;
    WebSocketConnection& operator=(const WebSocketConnection&) = delete;

    WebSocketState state() const;

    // A previous connection of this object is let go (closed in the background).
    AsyncOp<WebSocketResult> connect(const std::string& url);
    // Sends one text frame marked as the end of the message; fails unless open.
    AsyncOp<WebSocketResult> sendText(std::string message);
    AsyncOp<WebSocketResult> close(int code, std::string reason);

    // At program exit: lets connections still closing finish, for at most
    // `bound`, then stops the network thread. Connections made later start it
    // again.
    static void ShutdownNetwork(std::chrono::milliseconds bound);

private:
    MainThreadQueue& queue_;
    std::string caFile_;
    std::shared_ptr<ReceiveHandler> onReceive_;
    size_t bufferSize_;
    std::shared_ptr<detail::WebSocketSession> session_;
};

}  // namespace engine::net
