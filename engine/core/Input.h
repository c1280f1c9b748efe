#pragma once
// Keyboard and mouse state of one engine, fed by the window (or by tests)
// between frames and read by components during the frame. A key pressed and
// released between two frames still reads as down for that frame.
//
// Beside the state, every press (with the platform's key repeat) and every
// piece of typed text is kept in order as this frame's key events, so two
// presses within one frame count twice.
//
// Holding keys: a reader that wants keys to itself (a focused text field
// takes the whole keyboard, a player its shortcut keys) asks again every
// frame; an ask holds for the rest of this frame and the next one, so it
// lapses by itself once the reader stops asking. Held keys read as released,
// and their events are absent, for every other reader.
#include <array>
#include <bitset>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

enum class Key {
    Unknown = 0,
    Escape,
    Return,
    Backspace,
    Tab,
    Space,
    Delete,
    Home,
    End,
    PageUp,
    PageDown,
    Up,
    Down,
    Left,
    Right,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

enum class MouseButton { Left = 0, Right = 1, Middle = 2 };

// One key press (key set, text empty) or one piece of typed text (key Unknown).
struct KeyEvent {
    Key key = Key::Unknown;
    bool repeat = false;  // sent by the platform while the key stays down
    std::string text;     // UTF-8
};

using KeySet = std::bitset<static_cast<size_t>(Key::Count)>;

class Input {
public:
    // Who reads: null for "anyone", else the holder's own address.
    using Reader = const void*;

    // Feeding (window or tests), between frames. repeat: the platform's
    // key repeat of a key already down (an event, no change of state).
    void setKey(Key key, bool down, bool repeat = false);
    void pressKey(Key key) { setKey(key, true); }
    void releaseKey(Key key) { setKey(key, false); }
    void repeatKey(Key key) { setKey(key, true, true); }
    // Screen pixels, origin at the bottom-left like the UI's screen space.
    void setMousePosition(glm::vec2 pixels) { mousePosition_ = pixels; }
    void setMouseButton(MouseButton button, bool down);
    // Wheel notches, positive away from the user.
    void addScroll(float delta) { pendingScroll_ += delta; }
    void addText(const std::string& utf8);

    // Holding (see above), during the frame.
    void holdKeyboard(Reader reader);
    void holdKeys(Reader reader, const KeySet& keys);
    // Some reader holds the whole keyboard (a text field has focus).
    bool keyboardHeld() const { return keyboardHolder_ != nullptr || nextKeyboardHolder_ != nullptr; }

    // Reading, during the frame.
    bool key(Key key, Reader reader = nullptr) const { return visible(key, reader) && held_[index(key)]; }
    bool keyDown(Key key, Reader reader = nullptr) const { return visible(key, reader) && down_[index(key)]; }
    bool keyUp(Key key, Reader reader = nullptr) const { return visible(key, reader) && up_[index(key)]; }
    bool anyKeyDown(Reader reader = nullptr) const;
    // This frame's presses and text in the order they came, without what others hold.
    std::vector<KeyEvent> keyEvents(Reader reader = nullptr) const;
    glm::vec2 mousePosition() const { return mousePosition_; }
    bool mouseButton(MouseButton b) const { return mouseHeld_[int(b)]; }
    bool mouseButtonDown(MouseButton b) const { return mouseDown_[int(b)]; }
    bool mouseButtonUp(MouseButton b) const { return mouseUp_[int(b)]; }
    float scrollDelta() const { return scroll_; }
    // Text typed since the last frame (UTF-8), unless a text field holds the keyboard.
    std::string textThisFrame(Reader reader = nullptr) const;

    // Engine: turns what was fed since the last frame into this frame's edges.
    void beginFrame();

private:
    static size_t index(Key k) { return static_cast<size_t>(k); }
    static constexpr size_t kKeys = static_cast<size_t>(Key::Count);
    struct KeyHold {
        Reader reader;
        KeySet keys;
    };
    bool visible(Key key, Reader reader) const;
    bool textVisible(Reader reader) const;

    std::array<bool, kKeys> held_{}, down_{}, up_{};
    std::array<bool, kKeys> pendingDown_{}, pendingUp_{}, physical_{};
    std::array<bool, 3> mouseHeld_{}, mouseDown_{}, mouseUp_{};
    std::array<bool, 3> mousePendingDown_{}, mousePendingUp_{}, mousePhysical_{};
    glm::vec2 mousePosition_{0.0f};
    float scroll_ = 0, pendingScroll_ = 0;
    std::vector<KeyEvent> events_, pendingEvents_;
    // Holds asked for last frame (in force now) and this frame (in force next frame too).
    Reader keyboardHolder_ = nullptr, nextKeyboardHolder_ = nullptr;
    std::vector<KeyHold> keyHolds_, nextKeyHolds_;
};

}  // namespace engine
