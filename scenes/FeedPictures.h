#pragma once
// Icons and default pictures of the feed, drawn in code.
#include "engine/media/VideoImage.h"
#include "engine/ui/Sprite.h"

namespace scenes::feedpictures {

engine::ui::SpritePtr PlayIcon();
engine::ui::SpritePtr PauseIcon();
engine::ui::SpritePtr HeartOutline();
engine::ui::SpritePtr HeartFilled();
engine::ui::SpritePtr DownloadIcon();
engine::ui::SpritePtr AvatarSilhouette();
// Pill-shaped format badges with their label.
engine::ui::SpritePtr Badge(const char* label, glm::vec4 color);
// Shown before a video's first picture: flat, and side by side for 3D.
engine::media::VideoImage DefaultPicture(bool sideBySide);

}  // namespace scenes::feedpictures
