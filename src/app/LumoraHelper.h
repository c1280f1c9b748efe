#pragma once
// The Android-side tool's queries. Stateless: every operation builds its Java
// handles anew. Off Android each query returns its fallback without any Java
// call; a Java call that raises is logged unchanged and falls back.
#include <optional>
#include <string>

#include "engine/platform/JavaValue.h"

namespace LumoraTool {

class LumoraHelper {
public:
    // The tool's Java singleton, and the current activity; both throw JavaError.
    static engine::java::JavaRef obj();
    static engine::java::JavaRef currentActivity();

    std::optional<std::string> GetAppType();  // "china", "overseas", "test", ...
    std::optional<std::string> GetLanguage();
    bool IsAutoPlay();
    std::optional<std::string> GetHost();
};

}  // namespace LumoraTool
