#pragma once
// Keyboard and mouse state of one engine, fed by the window (or by tests)
// between frames and read by components during the frame. A key pressed and
// released between two frames still reads as down for that frame.
#include <array>
#include <string>

#include <glm/vec2.hpp>

namespace engine {

enum class Key {
    Unknown = 0,
    Escape, Return, Backspace, Tab, Space, Delete, Home, End, PageUp, PageDown,
    Up, Down, Left, Right,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

enum class MouseButton { Left = 0, Right = 1, Middle = 2 };

class Input {
public:
    // Feeding (window or tests), between frames.
    void setKey(Key key, bool down);
    void pressKey(Key key) { setKey(key, true); }
    void releaseKey(Key key) { setKey(key, false); }
    // Screen pixels, origin at the bottom-left like the UI's screen space.
    void setMousePosition(glm::vec2 pixels) { mousePosition_ = pixels; }
    void setMouseButton(MouseButton button, bool down);
    void addScroll(float delta) { pendingScroll_ += delta; }
    void addText(const std::string& utf8) { pendingText_ += utf8; }

    // Reading, during the frame.
    bool key(Key key) const { return held_[index(key)]; }
    bool keyDown(Key key) const { return down_[index(key)]; }
    bool keyUp(Key key) const { return up_[index(key)]; }
    bool anyKeyDown() const;
    glm::vec2 mousePosition() const { return mousePosition_; }
    bool mouseButton(MouseButton b) const { return mouseHeld_[int(b)]; }
    bool mouseButtonDown(MouseButton b) const { return mouseDown_[int(b)]; }
    bool mouseButtonUp(MouseButton b) const { return mouseUp_[int(b)]; }
    float scrollDelta() const { return scroll_; }
    // Text typed since the last frame (UTF-8).
    const std::string& textThisFrame() const { return text_; }

    // Engine: turns what was fed since the last frame into this frame's edges.
    void beginFrame();

private:
    static size_t index(Key k) { return static_cast<size_t>(k); }
    static constexpr size_t kKeys = static_cast<size_t>(Key::Count);

    std::array<bool, kKeys> held_{}, down_{}, up_{};
    std::array<bool, kKeys> pendingDown_{}, pendingUp_{}, physical_{};
    std::array<bool, 3> mouseHeld_{}, mouseDown_{}, mouseUp_{};
    std::array<bool, 3> mousePendingDown_{}, mousePendingUp_{}, mousePhysical_{};
    glm::vec2 mousePosition_{0.0f};
    float scroll_ = 0, pendingScroll_ = 0;
    std::string text_, pendingText_;
};

}  // namespace engine
