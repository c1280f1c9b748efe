#pragma once
// Pictures and icons of the player scenes, drawn in code in the house theme
// instead of shipping binaries.
#include <string>

#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"

namespace scenes {

enum class PlayerIcon { Play, Pause, Minimize, Close, Back, Branch };

// A white icon on transparent pixels, size x size.
engine::ui::SpritePtr MakePlayerIcon(PlayerIcon icon, int size = 96);
// A white ring of the given thickness (fraction of the radius), for spinners.
engine::ui::SpritePtr MakeRing(int size = 128, float thickness = 0.16f);
// The end picture of one ending: a glow in the ending's own hue behind its title.
engine::render::TexturePtr MakeEndingPicture(int index, const std::string& title, int width = 1280, int height = 720);

}  // namespace scenes
