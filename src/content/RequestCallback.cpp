/*
 * Maps a transport code to its name in one switch; an unlisted code such as 7 comes back as "7".
 */
#include "content/RequestCallback.h"

namespace LumoraSpace {

std::string TransportCodeName(int code) {
    switch (code) {
        case 1: return "Success";
        case 2: return "ConnectionError";
        case 3: return "ProtocolError";
        case 4: return "DataProcessingError";
        default: return std::to_string(code);
    }
}

}  // namespace LumoraSpace
