#pragma once
// The command line of vyrspace. Every flag has an environment variable that
// applies when the flag is absent (the flag wins). Parsing fills the process
// settings (AppSettings) and returns what to run. Arguments that are not
// options (or everything after "--") are video files, played in the local
// player: the first at once, in the local player scene.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/AppSettings.h"

namespace app {

struct RunOptions {
    bool help = false;
    bool version = false;
    bool headless = false;
    long frames = -1;        // -1: until quit
    std::string screenshot;  // PNG written after the last frame
    std::string scene;       // start scene instead of the first one
    bool fullscreen = false;
    std::vector<std::string> files;  // absolute paths of the files to play
    // Values the simulated device hands out (--device-*), by flag name without
    // the "--device-" prefix.
    std::map<std::string, std::string> device;
};

struct ParseResult {
    bool ok = true;
    std::string error;       // for standard error, naming the flag and the problem
    bool showUsage = false;  // the usage helps (an unknown option, a missing value)
    RunOptions options;
};

// Whether a start instruction reads, and why not. The command line knows no
// instruction format: the program passes the start subsystem's reader in.
using StartInstructionCheck = std::function<bool(const std::string& text, std::string& why)>;

// env: a lookup for environment variables (getenv by default). checkStart: when
// set, a --start-instruction it refuses is a start-up error.
ParseResult ParseCommandLine(const std::vector<std::string>& args, AppSettings& settings,
                             const std::function<const char*(const char*)>& env = nullptr,
                             const StartInstructionCheck& checkStart = nullptr);
std::string UsageText();

}  // namespace app
