/*
 * Turns event types and error codes into names that point at string literals, so the views stay
 * valid for the whole run.
 */
#include "engine/media/VideoEvent.h"

namespace engine::media {

std::string_view toString(VideoEventType type) {
    switch (type) {
        case VideoEventType::Opened: return "Opened";
        case VideoEventType::FirstFrame: return "FirstFrame";
        case VideoEventType::Started: return "Started";
        case VideoEventType::FinishedPlaying: return "FinishedPlaying";
        case VideoEventType::Closed: return "Closed";
        case VideoEventType::Error: return "Error";
        case VideoEventType::Stalled: return "Stalled";
        case VideoEventType::Unstalled: return "Unstalled";
        case VideoEventType::SeekDone: return "SeekDone";
    }
    // Reached only by a value that matches no case, such as a number cast to the enum. With no
    // default label, compilers can warn about a forgotten enumerator.
    return "Unknown";
}

std::string_view toString(VideoErrorCode code) {
    switch (code) {
        case VideoErrorCode::None: return "None";
        case VideoErrorCode::LoadFailed: return "LoadFailed";
        case VideoErrorCode::DecodeFailed: return "DecodeFailed";
    }
    return "Unknown";
}

}  // namespace engine::media
