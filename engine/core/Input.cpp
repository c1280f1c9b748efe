#include "engine/core/Input.h"

namespace engine {

void Input::setKey(Key key, bool down) {
    size_t i = index(key);
    if (i == 0 || i >= kKeys) return;
    if (down && !physical_[i]) pendingDown_[i] = true;
    if (!down && physical_[i]) pendingUp_[i] = true;
    physical_[i] = down;
}

void Input::setMouseButton(MouseButton button, bool down) {
    int i = int(button);
    if (down && !mousePhysical_[i]) mousePendingDown_[i] = true;
    if (!down && mousePhysical_[i]) mousePendingUp_[i] = true;
    mousePhysical_[i] = down;
}

bool Input::anyKeyDown() const {
    for (bool d : down_)
        if (d) return true;
    return false;
}

void Input::beginFrame() {
    for (size_t i = 0; i < kKeys; ++i) {
        down_[i] = pendingDown_[i];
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
    text_.swap(pendingText_);
    pendingText_.clear();
}

}  // namespace engine
