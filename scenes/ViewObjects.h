#pragma once
// The view-mode objects every scene carries: the view mode with its caption
// and tilt warning, the SDK control object with its "InteractionManager" (the
// ray cursor) and the AR client bridge's script and, on the glasses, the XR
// start-up and the field-of-view panel; plus the gaze point
// template they copy and the field-of-view panel's template. Add them after the scene's camera exists.
#include <functional>

namespace engine {
class Engine;
}

namespace scenes {

// The field-of-view tuning panel; every scene has one on the glasses.
inline constexpr const char* kFovPanelTemplate = "Prefabs/FovPanel";
inline constexpr float kFovPanelPlaneDistance = 60.0f;

void RegisterViewTemplates(engine::Engine& engine);
void AddViewObjects(engine::Engine& engine);

// The run's view mode as players read it (1 fixed screen, 2 VR, 0 undecided).
std::function<int()> CurrentViewMode();

}  // namespace scenes
