/*
 * Keeps the screen settings in one global struct that the setters write and the getters read back.
 * Nothing here locks it or touches a real display.
 */
#include "engine/platform/Screen.h"

#include <algorithm>

#include "engine/core/ProcessState.h"

namespace engine {

namespace {
struct ScreenState {
    int width = 1920, height = 1080;
    int sleepTimeout = Screen::kSystemSetting;
    float brightness = 1.0f;
};
ScreenState gScreen;
// Tests in one executable must each start from a fresh process's state.
[[maybe_unused]] const bool kScreenResets = ProcessState::onReset("Screen", [] { Screen::reset(); });
}  // namespace

int Screen::width() { return gScreen.width; }
int Screen::height() { return gScreen.height; }
void Screen::setCurrentResolution(int width, int height) {
    // Negative sizes become 0, so readers must still allow for an empty screen before dividing by
    // it.
    gScreen.width = std::max(0, width);
    gScreen.height = std::max(0, height);
}

int Screen::sleepTimeout() { return gScreen.sleepTimeout; }
void Screen::setSleepTimeout(int timeout) { gScreen.sleepTimeout = timeout; }

float Screen::brightness() { return gScreen.brightness; }
void Screen::setBrightness(float value) { gScreen.brightness = std::clamp(value, 0.0f, 1.0f); }

// The struct's member initialisers are the only definition of the start state, so a new setting
// resets by having one.
void Screen::reset() { gScreen = ScreenState{}; }

}  // namespace engine
