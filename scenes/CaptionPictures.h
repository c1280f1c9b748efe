#pragma once
// Small pictures drawn once at build time: a coloured pill (a disc when it
// is as wide as it is high) with a white caption in its middle.
#include <string>

#include <glm/glm.hpp>

#include "engine/ui/Sprite.h"

namespace scenes {

// Height h; as wide as the caption plus padding on each side, at least h.
engine::ui::SpritePtr CaptionPill(const std::string& caption, glm::vec4 color, int height, int fontSize, int padding);

}  // namespace scenes
