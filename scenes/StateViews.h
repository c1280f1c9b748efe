#pragma once
// The loading / empty / failed card that list screens and the film screen
// show in place of content they do not have.
#include <glm/vec2.hpp>

class ListStateView;

namespace engine {
class SceneObject;
}
namespace engine::ui {
class UiFactory;
}

namespace scenes {

// A card centred in parent, its centre offset by centre (parent units, y down).
ListStateView* BuildStateView(engine::ui::UiFactory& f, engine::SceneObject* parent, glm::vec2 centre = {0, 0});

}  // namespace scenes
