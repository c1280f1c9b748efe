#pragma once
// The local player's control icons, drawn in code: white shapes on
// transparent pixels with smooth edges, tinted by the images that show them.
#include "engine/ui/Sprite.h"

namespace scenes {

enum class LocalIcon { Play, Pause, SeekBack, SeekForward, Playlist, Back, Close, Film };

engine::ui::SpritePtr MakeLocalIcon(LocalIcon icon, int size = 96);

}  // namespace scenes
