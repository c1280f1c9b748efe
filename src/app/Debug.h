#pragma once
// The switchable application log. Info and warning lines are written only
// while isEnableLog is on; errors always are. The configuration sets the
// switch from the development settings at start.
//
// Threading: any thread (the switch is atomic, the engine log is locked).
#include <atomic>
#include <string_view>

namespace engine {
class SceneObject;
}

namespace Tools {

class Debug {
public:
    static inline std::atomic<bool> isEnableLog{false};

    // context names the scene object a line is about; the console log has no
    // slot for it, so it is accepted for the callers' sake only.
    static void Log(std::string_view message, const engine::SceneObject* context = nullptr);
    static void LogWarning(std::string_view message, const engine::SceneObject* context = nullptr);
    static void LogError(std::string_view message, const engine::SceneObject* context = nullptr);
};

}  // namespace Tools
