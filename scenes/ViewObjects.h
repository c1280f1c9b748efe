#pragma once
// The view-mode objects every scene carries: the view mode with its caption
// and tilt warning, the SDK control object with its "InteractionManager" (the
// ray cursor) and, on the glasses, the XR start-up; plus the gaze point
// template they copy and the field-of-view panel's template. Add them after the scene's camera exists.
#include <functional>

namespace engine {
class Engine;
}

namespace scenes {

// The field-of-view tuning panel (not part of any screen; instantiate to tune).
inline constexpr const char* kFovPanelTemplate = "Prefabs/FovPanel";

void RegisterViewTemplates(engine::Engine& engine);
void AddViewObjects(engine::Engine& engine);

// The run's view mode as players read it (1 fixed screen, 2 VR, 0 undecided).
std::function<int()> CurrentViewMode();

}  // namespace scenes
