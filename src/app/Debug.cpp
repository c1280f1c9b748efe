#include "app/Debug.h"

#include "content/ToolWebRequest.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

namespace {
// Tests in one executable must each start from a fresh process's state.
[[maybe_unused]] const bool kDebugResets = engine::ProcessState::onReset("Debug",
                                                                         [] { Tools::Debug::isEnableLog = false; });
// The download utility sits below this folder and writes through this switch.
[[maybe_unused]] const bool kDownloadLog = (
    LumoraSpace::ToolWebRequest::SwitchableLogOn() = [] { return Tools::Debug::isEnableLog.load(); }, true);
}  // namespace

namespace Tools {

void Debug::Log(std::string_view message, const engine::SceneObject*) {
    if (isEnableLog) engine::Log::info(message);
}

void Debug::LogWarning(std::string_view message, const engine::SceneObject*) {
    if (isEnableLog) engine::Log::warning(message);
}

void Debug::LogError(std::string_view message, const engine::SceneObject*) { engine::Log::error(message); }

}  // namespace Tools
