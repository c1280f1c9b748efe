#pragma once
// The device screen as the application sees it: its current resolution (the
// render pass publishes the window's size each frame), whether it may sleep,
// and its brightness. On the desktop keep-awake and brightness are kept as
// asked; a device backend applies them. Main thread only.
namespace engine {

class Screen {
public:
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSetting = -2;

    static int width();
    static int height();
    static void setCurrentResolution(int width, int height);

    // kNeverSleep, kSystemSetting, or seconds.
    static int sleepTimeout();
    static void setSleepTimeout(int timeout);

    // 0 (darkest) .. 1 (full); values outside are clamped.
    static float brightness();
    static void setBrightness(float value);

    // Back to the start-of-run state (1920 x 1080, system sleep, brightness 1).
    static void reset();
};

}  // namespace engine
