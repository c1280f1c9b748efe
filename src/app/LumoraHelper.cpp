#include "app/LumoraHelper.h"

#include "engine/platform/Platform.h"

namespace LumoraTool {

// On the device these go through the Java bridge to
// "com.vyr.lumoraspace.LumoraOvrinTool"; the bridge is attached with the
// simulated device.
std::optional<std::string> LumoraHelper::GetAppType() {
    if (!engine::Platform::isAndroid()) return std::nullopt;
    return std::nullopt;
}

std::optional<std::string> LumoraHelper::GetLanguage() {
    if (!engine::Platform::isAndroid()) return std::nullopt;
    return std::nullopt;
}

bool LumoraHelper::IsAutoPlay() {
    if (!engine::Platform::isAndroid()) return false;
    return false;
}

std::optional<std::string> LumoraHelper::GetHost() {
    if (!engine::Platform::isAndroid()) return std::nullopt;
    return std::nullopt;
}

}  // namespace LumoraTool
