#pragma once
// What a playback component reports to its listeners. The numeric values are
// part of the component's contract: players compare against them.
#include <string_view>

namespace engine::media {

enum class VideoEventType {
    Opened = 1,           // media loaded, duration and size known
    FirstFrame = 2,       // first picture of the media is available
    Started = 3,          // playback began or resumed
    FinishedPlaying = 4,  // reached the end without looping
    Closed = 5,
    Error = 6,
    Stalled = 7,  // waiting for data
    Unstalled = 8,
    SeekDone = 9,
};

enum class VideoErrorCode {
    None = 0,
    LoadFailed = 100,    // missing, unreachable, refused or unrecognised media
    DecodeFailed = 200,  // opened, but its streams could not be played
};

std::string_view toString(VideoEventType type);
// "None", "LoadFailed", "DecodeFailed": the names error lines print.
std::string_view toString(VideoErrorCode code);

}  // namespace engine::media
