/*
 * Supplies the process-wide settings and works out the folders they start from. User folders come
 * from the XDG variables or fallbacks under the home folder, and the asset folder is found by
 * trying three places in order. Current() creates the single instance on first use.
 */
#include "app/AppSettings.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/ProcessState.h"

namespace app {

namespace {
std::string home() {
    const char* h = std::getenv("HOME");
    return (h && *h) ? h : "/tmp";
}
std::string fromXdg(const char* var, const char* fallback) {
    // A variable set to the empty string counts as unset.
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

std::string AppSettings::AssetDirFor(const std::string& executable, const char* assetDirVariable) {
    namespace fs = std::filesystem;
    if (assetDirVariable && *assetDirVariable) return assetDirVariable;
    if (!executable.empty()) {
        std::error_code ec;
        // The install rules put the data this far from the program.
        fs::path beside = (fs::path(executable).parent_path() / VYR_INSTALL_ASSET_DIR_FROM_BIN).lexically_normal();
        // The folder counts only if language.json is in it. With the error code passed, a failed
        // lookup reads as "not there" instead of throwing.
        if (fs::is_regular_file(beside / "language.json", ec)) return beside.string();
    }
    return VYR_SOURCE_ASSET_DIR;
}

std::string AppSettings::AssetDir() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, the empty path skips the installed location and leaves the
    // variable or the source tree.
    return AssetDirFor(ec ? std::string() : self.string(), std::getenv("VYR_ASSET_DIR"));
}

AppSettings& AppSettings::Current() { return storage(); }
// The defaults are computed again, so changed environment variables take effect, and the instance
// is overwritten in place, so references from Current() stay valid.
void AppSettings::Reset() { storage() = defaults(); }

namespace {
[[maybe_unused]] const bool kAppSettingsResets = engine::ProcessState::onReset("AppSettings",
                                                                               [] { AppSettings::Reset(); });
}  // namespace

}  // namespace app
