/*
 * Collects key, mouse and text changes between frames in pending fields, which beginFrame turns
 * into the edges and events that readers see for one frame. physical_ carries over from frame to
 * frame and tells a real change from a repeated report. Key and text queries pass through
 * visible() or textVisible(), which hide what another reader holds.
 */
#include "engine/core/Input.h"

namespace engine {

void Input::setKey(Key key, bool down, bool repeat) {
    size_t i = index(key);
    if (i == 0 || i >= kKeys) return;
    // Must come before physical_ is updated: a repeat reported for a key not yet known to be down
    // is queued as a first press, and also raises the down edge below.
    if (down) pendingEvents_.push_back({key, repeat && physical_[i], {}});
    if (down && !physical_[i]) pendingDown_[i] = true;
    if (!down && physical_[i]) pendingUp_[i] = true;
    physical_[i] = down;
}

void Input::addText(const std::string& utf8) {
    if (!utf8.empty()) pendingEvents_.push_back({Key::Unknown, false, utf8});
}

void Input::setMouseButton(MouseButton button, bool down) {
    int i = int(button);
    if (down && !mousePhysical_[i]) mousePendingDown_[i] = true;
    if (!down && mousePhysical_[i]) mousePendingUp_[i] = true;
    mousePhysical_[i] = down;
}

void Input::holdKeyboard(Reader reader) {
    if (!reader) return;
    nextKeyboardHolder_ = reader;
    // Asked mid-frame: in force for the rest of this frame as well.
    if (!keyboardHolder_) keyboardHolder_ = reader;
}

void Input::holdKeys(Reader reader, const KeySet& keys) {
    if (!reader || keys.none()) return;
    auto add = [&](std::vector<KeyHold>& holds) {
        for (KeyHold& h : holds)
            if (h.reader == reader) {
                h.keys |= keys;
                return;
            }
        holds.push_back({reader, keys});
    };
    // Added to both lists because beginFrame drops the current one: the entry in keyHolds_ acts
    // now, the one in nextKeyHolds_ carries the hold through the next frame.
    add(nextKeyHolds_);
    add(keyHolds_);
}

bool Input::visible(Key key, Reader reader) const {
    size_t i = index(key);
    if (i == 0 || i >= kKeys) return false;
    // When the current and the next holder differ, neither sees any key for the rest of this
    // frame.
    for (Reader holder : {keyboardHolder_, nextKeyboardHolder_})
        if (holder && holder != reader) return false;
    for (const auto* holds : {&keyHolds_, &nextKeyHolds_})
        for (const KeyHold& h : *holds)
            if (h.reader != reader && h.keys[i]) return false;
    return true;
}

bool Input::textVisible(Reader reader) const {
    for (Reader holder : {keyboardHolder_, nextKeyboardHolder_})
        if (holder && holder != reader) return false;
    return true;
}

bool Input::anyKeyDown(Reader reader) const {
    for (size_t i = 1; i < kKeys; ++i)
        if (down_[i] && visible(Key(i), reader)) return true;
    return false;
}

std::vector<KeyEvent> Input::keyEvents(Reader reader) const {
    std::vector<KeyEvent> out;
    for (const KeyEvent& e : events_)
        if (e.key == Key::Unknown ? textVisible(reader) : visible(e.key, reader)) out.push_back(e);
    return out;
}

std::string Input::textThisFrame(Reader reader) const {
    std::string text;
    if (!textVisible(reader)) return text;
    for (const KeyEvent& e : events_) text += e.text;
    return text;
}

void Input::beginFrame() {
    for (size_t i = 0; i < kKeys; ++i) {
        down_[i] = pendingDown_[i];
        // A press and release between two calls sets both edges, so down_, up_ and held_ are all
        // true for one frame; on the next all three are false.
        up_[i] = pendingUp_[i];
        // A tap inside one frame reads as held for that frame.
        held_[i] = physical_[i] || pendingDown_[i];
        pendingDown_[i] = pendingUp_[i] = false;
    }
    for (int i = 0; i < 3; ++i) {
        mouseDown_[i] = mousePendingDown_[i];
        mouseUp_[i] = mousePendingUp_[i];
        mouseHeld_[i] = mousePhysical_[i] || mousePendingDown_[i];
        mousePendingDown_[i] = mousePendingUp_[i] = false;
    }
    scroll_ = pendingScroll_;
    pendingScroll_ = 0;
    // The swap leaves last frame's events in the pending list, where the clear drops them.
    events_.swap(pendingEvents_);
    pendingEvents_.clear();
    keyboardHolder_ = nextKeyboardHolder_;
    nextKeyboardHolder_ = nullptr;
    keyHolds_.swap(nextKeyHolds_);
    nextKeyHolds_.clear();
}

}  // namespace engine
