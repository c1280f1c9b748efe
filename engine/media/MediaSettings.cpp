#include "engine/media/MediaSettings.h"

#include <cstdlib>
#include <string_view>

namespace engine::media {

MediaSettings MediaSettings::fromEnvironment() {
    MediaSettings s;
    if (const char* driver = std::getenv("SDL_AUDIODRIVER"); driver && std::string_view(driver) == "dummy")
        s.audioOutput = false;
    return s;
}

MediaSettings& MediaSettings::current() {
    static MediaSettings settings = fromEnvironment();
    return settings;
}

void MediaSettings::reset() { current() = fromEnvironment(); }

}  // namespace engine::media
