#pragma once
// The main scene "VyrSpace": its camera, event system, player manager and
// the manager that builds the persistent main UI root on the run's first
// start. The root's template ("Prefabs/LumoraSpace_Main": tab bar, search
// box, avatar, the content pages with their grids, the quit panel and the
// status overlays) and the tile templates the grids instantiate are
// registered with the other browse templates.
namespace engine {
class Engine;
}

namespace scenes {

void RegisterBrowseTemplates(engine::Engine& e);
void BuildMainScene(engine::Engine& e);

}  // namespace scenes
