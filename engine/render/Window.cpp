/*
 * Opens an SDL window with a current OpenGL context and turns SDL events into calls on Input.
 * open() brings up the video subsystem, the window and the context in that order, undoing the
 * finished steps when a later one fails, and the destructor takes them down in reverse. The newest
 * window stays reachable through activeWindow until it is destroyed. Mouse positions are scaled
 * from window units to drawable pixels, so that they match what is rendered.
 */
#include "engine/render/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>

#include "engine/core/Input.h"

namespace engine::render {

// Holding the SDL handles here keeps SDL's types out of the header.
struct Window::State {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool headless = false;
};

namespace {

// Borrowed: the unique_ptr returned by open() owns the window.
Window* activeWindow = nullptr;

// The range cases rely on Key listing A to Z, Alpha0 to 9 and F1 to F12 consecutively, as SDL
// does: SDLK_c becomes Key::A + 2. Reordering those enumerators would silently remap keys.
Key mapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return Key(int(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return Key(int(Key::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return Key(int(Key::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Return;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_TAB: return Key::Tab;
        case SDLK_SPACE: return Key::Space;
        case SDLK_DELETE: return Key::Delete;
        case SDLK_HOME: return Key::Home;
        case SDLK_END: return Key::End;
        case SDLK_PAGEUP: return Key::PageUp;
        case SDLK_PAGEDOWN: return Key::PageDown;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_LSHIFT: return Key::LeftShift;
        case SDLK_RSHIFT: return Key::RightShift;
        case SDLK_LCTRL: return Key::LeftControl;
        case SDLK_RCTRL: return Key::RightControl;
        case SDLK_LALT: return Key::LeftAlt;
        case SDLK_RALT: return Key::RightAlt;
        default: return Key::Unknown;
    }
}

}  // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string* error) {
    // The dummy driver has no GL; offscreen renders through EGL.
    if (options.headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // SDL picks its video driver here, so the hint has to be set already. SDL counts these calls,
    // hence the matching SDL_QuitSubSystem on both failure paths below and in the destructor.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = std::string("SDL video init failed: ") + SDL_GetError();
        return nullptr;
    }
    // These attributes affect only what is created afterwards, so they must come before the window
    // and the context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    // With high DPI allowed, the drawable can have more pixels than the window has units;
    // pumpEvents() corrects for that.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    // Headless wins over both resizable and fullscreen.
    if (options.headless) flags |= SDL_WINDOW_HIDDEN;
    else if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen && !options.headless) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* w = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     options.width, options.height, flags);
    if (!w) {
        if (error) *error = std::string("window creation failed: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx) {
        // The error text is read before the cleanup, whose own SDL calls could replace it.
        if (error) *error = std::string("OpenGL 3.3 core context failed: ") + SDL_GetError();
        SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GL_MakeCurrent(w, ctx);
    // The swap interval belongs to the current context, so this has to follow SDL_GL_MakeCurrent.
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    std::unique_ptr<Window> win(new Window());
    win->s_ = std::make_unique<State>();
    win->s_->window = w;
    win->s_->context = ctx;
    win->s_->headless = options.headless;
    // SDL sends SDL_TEXTINPUT events only while text input is on.
    if (!options.headless) SDL_StartTextInput();
    activeWindow = win.get();
    return win;
}

Window* Window::active() { return activeWindow; }

Window::~Window() {
    // The comparison keeps a window that is no longer the active one from clearing another's
    // entry.
    if (activeWindow == this) activeWindow = nullptr;
    if (!s_) return;
    SDL_GL_DeleteContext(s_->context);
    SDL_DestroyWindow(s_->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(s_->window, &w, &h);
    return {w, h};
}

bool Window::pumpEvents(Input& input) {
    bool open = true;
    int winW = 1, winH = 1;
    SDL_GetWindowSize(s_->window, &winW, &winH);
    glm::ivec2 px = drawableSize();
    auto toScreen = [&](int x, int y) {
        // SDL counts y downwards from the top, so it is flipped here. With an 800 x 600 window and
        // a 1600 x 1200 drawable, (100, 50) becomes (200, 1200 - 100) = (200, 1100).
        float sx = winW > 0 ? float(px.x) / winW : 1.0f, sy = winH > 0 ? float(px.y) / winH : 1.0f;
        return glm::vec2(x * sx, float(px.y) - y * sy);  // origin bottom-left
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            // Only the flag changes: the loop still delivers the events queued behind the quit.
            case SDL_QUIT: open = false; break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                Key k = mapKey(e.key.keysym.sym);
                if (k != Key::Unknown) input.setKey(k, e.type == SDL_KEYDOWN, e.key.repeat != 0);
                break;
            }
            case SDL_TEXTINPUT: input.addText(e.text.text); break;
            case SDL_MOUSEMOTION: input.setMousePosition(toScreen(e.motion.x, e.motion.y)); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // The position goes in before the button, so Input holds the place of the click
                // even if no motion event preceded it.
                input.setMousePosition(toScreen(e.button.x, e.button.y));
                MouseButton b = e.button.button == SDL_BUTTON_RIGHT    ? MouseButton::Right
                                : e.button.button == SDL_BUTTON_MIDDLE ? MouseButton::Middle
                                                                       : MouseButton::Left;
                input.setMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
                break;
            }
            case SDL_MOUSEWHEEL: {
                // Precise: touchpads send fractions of a notch. A flipped
                // (natural) direction is the user's choice and stays.
                float y = e.wheel.preciseY != 0.0f ? e.wheel.preciseY : float(e.wheel.y);
                input.addScroll(y);
                break;
            }
            default: break;
        }
    }
    return open;
}

void Window::swap() { SDL_GL_SwapWindow(s_->window); }

bool Window::isFullscreen() const {
    // SDL_WINDOW_FULLSCREEN_DESKTOP has more than one bit and shares one with
    // SDL_WINDOW_FULLSCREEN, so a plain non-zero test would also accept exclusive fullscreen.
    return (SDL_GetWindowFlags(s_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

bool Window::setFullscreen(bool on) {
    if (s_->headless) return false;
    // Flag 0 means windowed, while a result of 0 means success.
    return SDL_SetWindowFullscreen(s_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

}  // namespace engine::render
