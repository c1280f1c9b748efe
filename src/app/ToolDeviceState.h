#pragma once
// Network reachability. On the desktop: the machine has a usable (non-
// loopback, up) network interface, or the configured content service is on
// this machine.
#include <string>

class ToolDeviceState {
public:
    static bool GetNetworkConnectionStatus();
    // True for loopback hosts ("localhost", 127.0.0.0/8, ::1) in a URL.
    static bool IsLoopbackUrl(const std::string& url);
};
