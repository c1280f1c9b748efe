#include "danmu/WebSocketClient.h"

#include "app/AppSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

using engine::Log;
using engine::net::WebSocketState;

WebSocketClient::~WebSocketClient() = default;

engine::Routine WebSocketClient::OpenWebSocketClient(std::string url) {
    webSocketUrl = url;
    Log::info("WebSocketClient=>Connect……\n" + url + " ");
    // The receive loop runs on the network thread and only logs. The previous
    // connection is let go here and closes in the background.
    webSocket = std::make_unique<engine::net::WebSocketConnection>(
        engine().mainThread(), app::AppSettings::Current().caFile,
        [](const std::string& chunk) { Log::info("WebSocketClient=>Received message: " + chunk); });
    engine::net::WebSocketResult r = co_await webSocket->connect(url);
    if (r.ok) Log::info("WebSocketClient=>Connect Over !\n" + url);
    else Log::error("WebSocketClient=> " + r.error + "\n" + url + " ");
    _WebSocketState = currentState();
}

engine::Routine WebSocketClient::SendMessage(std::string message) {
    // Fire and forget: a failure is not reported.
    if (webSocket && webSocket->state() == WebSocketState::Open) co_await webSocket->sendText(std::move(message));
    _WebSocketState = currentState();
}

engine::Routine WebSocketClient::CloseWebSocketClient() {
    if (webSocket && webSocket->state() == WebSocketState::Open) {
        co_await webSocket->close(1000, "Connection closed by client");
        Log::info("WebSocketClient=>Close ! \n" + webSocketUrl);
    }
    webSocketUrl.clear();
    _WebSocketState = currentState();
}

void WebSocketClient::onDestroy() {
    // The close is started, not awaited: routines of a destroyed component do
    // not run, so it is sent straight on the connection, which finishes it
    // (or gives up after a short bound) on the network thread.
    if (webSocket && webSocket->state() == WebSocketState::Open) {
        (void)webSocket->close(1000, "Connection closed by client");
        Log::info("WebSocketClient=>Close ! \n" + webSocketUrl);
    }
}
