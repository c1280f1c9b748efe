#pragma once
// The "Resume from 12:34" / "Start over" card the local and the film player
// show when something with a kept position opens, with its controller on
// the card's parent. The caller places the card and, for a screen other than
// the local player's, gives the controller its sources.
#include <glm/vec2.hpp>

#include "engine/ui/UiFactory.h"
#include "local/LocalResumeCtrl.h"

namespace scenes {

// anchor: the card's anchor and pivot in parent; position from it.
LocalResumeCtrl* BuildResumeOffer(engine::ui::UiFactory& f, engine::SceneObject* parent, glm::vec2 anchor,
                                  glm::vec2 position);

}  // namespace scenes
