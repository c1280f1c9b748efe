#pragma once
// Development settings of the desktop build: built-in defaults, overridden by
// environment variables and then by command-line flags (see CommandLine).
// There is no configuration file. One instance per process, read by the
// configuration at start; tests reset it with AppSettings::Reset().
#include <optional>
#include <string>
#include <vector>

namespace app {

enum class Edition { China = 0, Overseas = 1, Test = 2 };

struct AppSettings {
    // Default content-service base URLs of the three editions; each ends in "/".
    std::string chinaServerUrl = "https://cn.content.vyrspace.dev/";
    std::string overseasServerUrl = "https://global.content.vyrspace.dev/";
    std::string testServerUrl = "https://test.content.vyrspace.dev/";
    // Replaces the chosen edition's default when set.
    std::string serverUrlOverride;
    // Edition the scene sets on the configuration.
    Edition edition = Edition::China;
    // Development token, 8-4-4-4-12 hexadecimal.
    std::string devToken = "3f6c2a1e-8b4d-4c7a-9e2f-5d1b7a0c4e93";
    std::string saveDir;                 // downloaded videos
    std::vector<std::string> scanDirs;   // local videos
    std::string startInstruction;        // JSON, the development start instruction
    std::vector<std::string> playFiles;  // files given to play (absolute), the first opened at start
    // Off the device nothing signals app-ready: the program does it itself at
    // start unless told to wait for the Enter key.
    bool waitAppReady = false;
    std::string caFile;           // extra trust anchor, added to the system's
    bool logEnabled = false;      // the switchable application log
    std::string deviceSimSocket;  // run as on the device, through this socket
    std::string sdcardRoot;       // where "/sdcard/..." maps with the device sim

    // Folders under the user's data and cache folders.
    static std::string UserDataDir();
    static std::string UserCacheDir();
    // Where the shipped data files are: VYR_ASSET_DIR when set, else beside
    // the installed program (<prefix>/share/vyrspace for <prefix>/bin/vyrspace),
    // else the source tree the program was built from (a build-tree run).
    static std::string AssetDir();
    // The same choice for a given program path and VYR_ASSET_DIR value.
    static std::string AssetDirFor(const std::string& executable, const char* assetDirVariable);

    static AppSettings& Current();
    static void Reset();
};

}  // namespace app
