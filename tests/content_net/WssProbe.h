#pragma once
// A minimal WebSocket-over-TLS client for checking the danmu socket: connect,
// verify the certificate, upgrade, send one text message, read one reply.
#include <string>

namespace vyrtest {

struct WssExchange {
    int status = 0;     // of the upgrade reply (101 when accepted)
    std::string reply;  // the first text message the server sent back
    std::string error;
};

WssExchange WssSendText(int port, const std::string& caFile, const std::string& path, const std::string& message);

}  // namespace vyrtest
