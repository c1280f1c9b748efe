/*
 * Translates messages to and from their wire names through one table indexed by the enum's number.
 */
#include "service/EnumVyrMessage.h"

#include <array>

namespace {
// Entry i must name the member with value i: likeFalse is 5, so it stands sixth.
constexpr std::array<const char*, 12> kNames = {"last",     "next",      "play",      "pause",
                                                "likeTrue", "likeFalse", "download",  "user_info",
                                                "danmu",    "danmu_on",  "danmu_off", "video_seek"};
}

std::string ToString(EnumVyrMessage m) {
    auto i = static_cast<std::size_t>(m);
    // A value outside the table becomes its number: 99 gives "99".
    return i < kNames.size() ? kNames[i] : std::to_string(static_cast<std::int32_t>(m));
}

std::optional<EnumVyrMessage> ParseEnumVyrMessage(std::string_view wireName) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (wireName == kNames[i]) return static_cast<EnumVyrMessage>(i);
    return std::nullopt;
}
