#include "app/Debug.h"

#include "engine/core/Log.h"

namespace Tools {

void Debug::Log(std::string_view message, const engine::SceneObject*) {
    if (isEnableLog) engine::Log::info(message);
}

void Debug::LogWarning(std::string_view message, const engine::SceneObject*) {
    if (isEnableLog) engine::Log::warning(message);
}

void Debug::LogError(std::string_view message, const engine::SceneObject*) { engine::Log::error(message); }

}  // namespace Tools
