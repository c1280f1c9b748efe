#pragma once
// The main screen of "VyrSpace": tab bar, search box, avatar, the content
// pages with their grids, the quit panel and the status overlays; and the
// tile templates the grids instantiate.
namespace engine {
class Engine;
}

namespace scenes {

void RegisterBrowseTemplates(engine::Engine& e);
void BuildMainScreen(engine::Engine& e);

}  // namespace scenes
