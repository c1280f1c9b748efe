/*
 * Keeps one process-wide MediaSettings object, built from the defaults plus an environment check
 * and rebuilt when ProcessState resets.
 */
#include "engine/media/MediaSettings.h"

#include <cstdlib>
#include <string_view>

#include "engine/core/ProcessState.h"

namespace engine::media {

namespace {
// Volume and mute are process-wide: a test starts at the program's defaults.
[[maybe_unused]] const bool kMediaSettingsResets = ProcessState::onReset("MediaSettings",
                                                                         [] { MediaSettings::reset(); });
}  // namespace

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

// Assigns into the existing object, so references handed out by current() stay valid and see the
// new values; the environment is read again.
void MediaSettings::reset() { current() = fromEnvironment(); }

}  // namespace engine::media
