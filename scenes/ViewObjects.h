#pragma once
// The view-mode objects every scene carries: the view mode with its caption
// and tilt warning, the SDK control object with its "InteractionManager" (the
// ray cursor) and, on the glasses, the XR start-up; plus the gaze point
// template they copy. Add them after the scene's camera exists.
namespace engine {
class Engine;
}

namespace scenes {

void RegisterViewTemplates(engine::Engine& engine);
void AddViewObjects(engine::Engine& engine);

}  // namespace scenes
