#pragma once
// The pointer's way into a canvas. A canvas without one is hit-tested all the
// same; switching one off takes its canvas out of hit-testing while it still
// draws (a screen that must not react yet).
#include "engine/core/Component.h"

namespace engine::ui {

class GraphicRaycaster : public Component {};

}  // namespace engine::ui
