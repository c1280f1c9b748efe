#pragma once
// What the feed and the player manager ask of the feed's danmu client, and
// the global danmu switch that every feed shares (off until the service
// switches it on).
#include <string>

class IDanmuClient {
public:
    static inline bool danmuSwitch = false;

    virtual ~IDanmuClient() = default;
    // Shows one item and, when asked, sends it to the danmu service.
    virtual void SendDanmu(const std::string& mesg, bool mesgToWebSocket) = 0;
};
