/*
 * Answers from local facts alone: a loopback service URL settles it at once, otherwise one
 * interface that is up, not loopback and has an IPv4 or IPv6 address is enough. Nothing is sent,
 * so true does not promise that the service replies.
 */
#include "app/ToolDeviceState.h"

#include <ifaddrs.h>
#include <net/if.h>

#include "app/VyrSpaceConfig.h"

bool ToolDeviceState::IsLoopbackUrl(const std::string& url) {
    auto scheme = url.find("://");
    if (scheme == std::string::npos) return false;
    std::string rest = url.substr(scheme + 3);
    std::string host;
    if (!rest.empty() && rest[0] == '[') {
        host = rest.substr(1, rest.find(']') - 1);
    } else {
        // Cuts at the port, path, query or fragment: "localhost:8080/v1" gives "localhost".
        host = rest.substr(0, rest.find_first_of(":/?#"));
    }
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

bool ToolDeviceState::GetNetworkConnectionStatus() {
    if (VyrSpaceConfig* c = VyrSpaceConfig::instance(); c && IsLoopbackUrl(c->m_DataLumoraHelper.vyrServerAPI))
        return true;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool usable = false;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // An interface may have no address, so the null test comes before the family is read.
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP)) continue;
        if (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6) {
            usable = true;
            break;
        }
    }
    freeifaddrs(list);
    return usable;
}
