#include "feed/VyrBackButton.h"

#include "engine/ui/Button.h"

void VyrBackButton::ClickBack() {
    // The button may be hidden (the device hides the on-screen buttons): the click still counts.
    if (auto* b = getComponent<engine::ui::Button>()) b->onClick().invoke();
}
