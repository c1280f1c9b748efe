#include "app/AppSettings.h"

#include <cstdlib>

#include "engine/core/ProcessState.h"

namespace app {

namespace {
std::string home() {
    const char* h = std::getenv("HOME");
    return (h && *h) ? h : "/tmp";
}
std::string fromXdg(const char* var, const char* fallback) {
    const char* v = std::getenv(var);
    if (v && *v) return v;
    return home() + "/" + fallback;
}
AppSettings defaults() {
    AppSettings s;
    s.saveDir = AppSettings::UserDataDir() + "/VyrVideos";
    s.scanDirs = {AppSettings::UserDataDir() + "/LocalVideos"};
    return s;
}
AppSettings& storage() {
    static AppSettings s = defaults();
    return s;
}
}  // namespace

std::string AppSettings::UserDataDir() { return fromXdg("XDG_DATA_HOME", ".local/share") + "/vyrspace"; }
std::string AppSettings::UserCacheDir() { return fromXdg("XDG_CACHE_HOME", ".cache") + "/vyrspace"; }

AppSettings& AppSettings::Current() { return storage(); }
void AppSettings::Reset() { storage() = defaults(); }

namespace {
[[maybe_unused]] const bool kResets = engine::ProcessState::onReset("AppSettings", [] { AppSettings::Reset(); });
}  // namespace

}  // namespace app
