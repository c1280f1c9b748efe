#pragma once
// The application window with an OpenGL 3.3 core context. Headless opens
// a hidden window on SDL's offscreen driver (EGL, software rasteriser), so
// the same GL path runs without a display.
#include <memory>
#include <string>

#include <glm/vec2.hpp>

namespace engine {
class Input;
}

namespace engine::render {

struct WindowOptions {
    std::string title = "vyrspace";
    int width = 1920;
    int height = 1080;
    bool headless = false;
    bool resizable = true;
    bool vsync = false;
    bool fullscreen = false;  // the desktop's size, no mode change
};

class Window {
public:
    // Null with *error set when no window or context could be made.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The window of the process while one is open (there is at most one), else null.
    static Window* active();

    glm::ivec2 drawableSize() const;
    // Feeds keys (with the platform's key repeat), mouse, wheel and typed
    // text into input; false once the user closed the window.
    bool pumpEvents(Input& input);
    void swap();

    bool isFullscreen() const;
    // False when the platform refused (the headless window stays as it is).
    bool setFullscreen(bool on);

private:
    Window() = default;
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace engine::render
