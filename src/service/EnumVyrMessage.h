#pragma once
// The custom messages between the application and the service. On the wire a
// message is its member's name, never its number.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class EnumVyrMessage : std::int32_t {
    last = 0,
    next = 1,
    play = 2,
    pause = 3,
    likeTrue = 4,
    likeFalse = 5,
    download = 6,
    user_info = 7,
    danmu = 8,
    danmu_on = 9,
    danmu_off = 10,
    video_seek = 11,
};

std::string ToString(EnumVyrMessage m);
// Exact, case-sensitive; nullopt for any other text.
std::optional<EnumVyrMessage> ParseEnumVyrMessage(std::string_view wireName);
