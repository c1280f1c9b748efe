#pragma once
// Clips the drawing and the pointer hits of everything below its object to
// its rectangle.
#include "engine/core/Component.h"

namespace engine::ui {

class RectMask : public Component {};

}  // namespace engine::ui
