#pragma once
// The film scene: the persistent shell, a camera, the two video canvases
// (fixed screen and VR space), the floating control panel and the hint line.
#include <memory>

#include "engine/media/PlaybackBackend.h"

namespace engine {
class Engine;
}
class FilmPlayer;

namespace scenes {

void BuildFilmScene(engine::Engine& e);
// The scene's content without the shell. backend: the playback backend of
// the player's video component (null: the real decoder).
FilmPlayer* BuildFilmScreen(engine::Engine& e, std::unique_ptr<engine::media::PlaybackBackend> backend = nullptr);

}  // namespace scenes
