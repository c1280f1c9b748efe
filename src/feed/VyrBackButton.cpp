#include "feed/VyrBackButton.h"

#include "engine/ui/Button.h"

void VyrBackButton::ClickBack() {
    if (auto* b = getComponent<engine::ui::Button>()) b->press();
}
