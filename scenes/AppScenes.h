#pragma once
// Registers the application's scenes (build order: VyrSpace first) and the
// templates they instantiate.
namespace engine {
class Engine;
}

namespace scenes {

void RegisterAppScenes(engine::Engine& engine);

}  // namespace scenes
