#pragma once
// The interactive video scene: the persistent shell, a camera and one canvas
// with the player's display, its end picture, back button and hint line;
// also registers the choice button template.
#include <memory>

#include "engine/media/PlaybackBackend.h"

namespace engine {
class Engine;
}
class VyrInteractivePlayer;

namespace scenes {

void BuildInteractiveScene(engine::Engine& e);
// The scene's content without the shell; backend as for the film screen.
VyrInteractivePlayer* BuildInteractiveScreen(engine::Engine& e,
                                             std::unique_ptr<engine::media::PlaybackBackend> backend = nullptr);
// "Button_VideoOption": a button with a caption, for the story's choices.
void RegisterVideoOptionTemplate(engine::Engine& e);

}  // namespace scenes
