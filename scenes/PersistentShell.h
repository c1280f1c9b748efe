#pragma once
// The objects every scene carries (configuration, scene manager and its
// mask); each scene builder starts with them.
namespace engine {
class Engine;
}

namespace scenes {

void BuildPersistentShell(engine::Engine& e);

}  // namespace scenes
