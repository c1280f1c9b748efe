#pragma once
// A coloured (optionally textured) rectangle.
#include "engine/ui/Graphic.h"

namespace engine::ui {

class Image : public Graphic {};

}  // namespace engine::ui
