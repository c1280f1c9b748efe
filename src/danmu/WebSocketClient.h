#pragma once
// A component owning at most one WebSocket connection: open it to a URL, send
// text, close it, and log whatever the server sends. The last observed state
// is kept in _WebSocketState for the danmu client to read before sending.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/net/WebSocketConnection.h"

class WebSocketClient : public engine::Component {
public:
    ~WebSocketClient() override;

    std::unique_ptr<engine::net::WebSocketConnection> webSocket;
    std::string webSocketUrl;

    int m_WebSocketState() const { return _WebSocketState; }

    // Asynchronous tasks: each runs as a routine on this component.
    engine::Routine OpenWebSocketClient(std::string url);
    engine::Routine SendMessage(std::string message);
    engine::Routine CloseWebSocketClient();

protected:
    void onDestroy() override;
    int _WebSocketState = 0;  // NOLINT(bugprone-reserved-identifier): the component's documented field name

private:
    int currentState() const { return webSocket ? int(webSocket->state()) : 0; }
};
