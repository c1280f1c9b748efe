/*
 * Turns the argument list and the environment into AppSettings and RunOptions, driven by one flag
 * table that also produces the usage text. Parsing first collects flags and files without applying
 * them, then applies environment values for flags that were not given, then the given flags in
 * order, and the files last. The file step depends on that order, since it looks at the scene and
 * options the earlier steps left behind. Steps report failure as a non-empty text; the first one
 * ends parsing, and settings already written stay written.
 */
#include "app/CommandLine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

namespace app {

namespace {

struct Flag {
    const char* name;
    const char* env;
    const char* arg;  // nullptr: a switch
    const char* help;
    bool repeatable = false;
};

// Built once and not changed afterwards, so pointers to its rows stay valid; ParseCommandLine
// stores them and compares their addresses. A new row also needs a branch in apply(), unless its
// name starts with --device-, because a name no branch knows is accepted without effect.
const std::vector<Flag>& flags() {
    static const std::vector<Flag> f = {
        {"--help", nullptr, nullptr, "show this text and exit (also -h)"},
        {"--version", nullptr, nullptr, "print the version and exit"},
        {"--headless", "VYR_HEADLESS", nullptr, "run without a window"},
        {"--frames", "VYR_FRAMES", "N", "run N frames, then exit 0"},
        {"--screenshot", "VYR_SCREENSHOT", "PATH", "write a PNG of the last frame"},
        {"--fullscreen", "VYR_FULLSCREEN", nullptr, "open the window full screen (F toggles it in the players)"},
        {"--scene", "VYR_SCENE", "NAME", "start in this scene (for example gallery)"},
        {"--server-url", "VYR_SERVER_URL", "URL", "content-service base URL, ending in \"/\""},
        {"--edition", "VYR_EDITION", "china|overseas|test", "edition the scene sets"},
        {"--token", "VYR_TOKEN", "T", "development token used off the device"},
        {"--save-dir", "VYR_SAVE_DIR", "DIR", "folder for downloaded videos"},
        {"--scan-dir", "VYR_SCAN_DIR", "DIR", "folder scanned for local videos (repeatable; env: ':'-separated)", true},
        {"--start-instruction", "VYR_START_INSTRUCTION", "JSON", "development start instruction"},
        {"--wait-app-ready", "VYR_WAIT_APP_READY", nullptr,
         "off the device: keep the screen dark until Enter (the app-ready signal)"},
        {"--ca-file", "VYR_CA_FILE", "PATH", "extra trust anchor, added to the system's"},
        {"--log", "VYR_LOG", nullptr, "turn the switchable application log on"},
        {"--device-sim", "VYR_DEVICE_SIM", "SOCKET", "run as on the device, through this socket"},
        {"--sdcard-root", "VYR_SDCARD_ROOT", "DIR", "where /sdcard maps with the device sim"},
        {"--device-token", "VYR_DEVICE_TOKEN", "T", "token the simulated device hands out"},
        {"--device-start-data", "VYR_DEVICE_START_DATA", "JSON", "start instruction of the simulated device"},
        {"--device-app-type", "VYR_DEVICE_APP_TYPE", "S", "app type of the simulated device"},
        {"--device-host", "VYR_DEVICE_HOST", "URL", "host of the simulated device"},
        {"--device-language", "VYR_DEVICE_LANGUAGE", "CODE", "language of the simulated device"},
        {"--device-autoplay", "VYR_DEVICE_AUTOPLAY", "true|false", "auto-play flag of the simulated device"},
    };
    return f;
}

const Flag* findFlag(const std::string& name) {
    for (auto& f : flags())
        if (name == f.name) return &f;
    return nullptr;
}

// Only the empty text, "0", "false" and "no" count as off, and case matters: "off" or "False"
// reads as on.
bool truthy(const std::string& v) { return !(v.empty() || v == "0" || v == "false" || v == "no"); }

// Applies one flag's value; returns an error text or "".
std::string apply(const Flag& f, const std::string& value, AppSettings& s, RunOptions& o, bool fromEnv,
                  const StartInstructionCheck& checkStart) {
    // The order of this chain matters at its end: --device-sim has to be tested before the general
    // --device- prefix, which would otherwise file it in o.device under "sim". The prefix is 9
    // characters long, so --device-token is stored under "token".
    std::string n = f.name;
    // A switch takes its state from the variable's text, so VYR_HEADLESS=0 sets it off, while on
    // the command line its presence is enough.
    if (n == "--help") o.help = true;
    else if (n == "--version") o.version = true;
    else if (n == "--headless") o.headless = fromEnv ? truthy(value) : true;
    else if (n == "--fullscreen") o.fullscreen = fromEnv ? truthy(value) : true;
    else if (n == "--log") s.logEnabled = fromEnv ? truthy(value) : true;
    else if (n == "--wait-app-ready") s.waitAppReady = fromEnv ? truthy(value) : true;
    else if (n == "--frames") {
        char* end = nullptr;
        // strtol stops at the first character it cannot use, so "12x" leaves end on the x and is
        // refused. Empty text needs its own test, because end then points at the terminator just
        // as it does after a good number. Zero is accepted.
        long v = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end || v < 0) return "--frames needs a whole number, got \"" + value + "\"";
        o.frames = v;
    } else if (n == "--screenshot") o.screenshot = value;
    else if (n == "--scene") o.scene = value;
    else if (n == "--server-url") {
        // The empty test has to come first, since back() on an empty string is undefined.
        if (value.empty() || value.back() != '/') return "--server-url must end with \"/\", got \"" + value + "\"";
        s.serverUrlOverride = value;
    } else if (n == "--edition") {
        if (value == "china") s.edition = Edition::China;
        else if (value == "overseas") s.edition = Edition::Overseas;
        else if (value == "test") s.edition = Edition::Test;
        else return "--edition must be china, overseas or test, got \"" + value + "\"";
    } else if (n == "--token") s.devToken = value;
    else if (n == "--save-dir") s.saveDir = value;
    else if (n == "--scan-dir") {
        // The variable carries the whole list and replaces what was there; empty pieces are
        // dropped, so "/a::/b" gives two folders. A flag adds one folder, and ParseCommandLine has
        // emptied the list before the first of them.
        if (fromEnv) {
            s.scanDirs.clear();
            std::stringstream ss(value);
            std::string part;
            while (std::getline(ss, part, ':'))
                if (!part.empty()) s.scanDirs.push_back(part);
        } else {
            s.scanDirs.push_back(value);
        }
    } else if (n == "--start-instruction") {
        std::string why;
        // Without a checker any text is accepted here.
        if (checkStart && !checkStart(value, why)) return "--start-instruction is not a start instruction: " + why;
        s.startInstruction = value;
    } else if (n == "--ca-file") {
        // A missing anchor would fail every request later, far from its cause.
        errno = 0;
        // On Linux a directory can open without an error, so it is tested for separately. errno
        // may then still be 0, which is why the message has a text of its own for that case.
        std::ifstream in(value, std::ios::binary);
        std::error_code ec;
        if (value.empty() || !in || std::filesystem::is_directory(value, ec))
            return "--ca-file cannot read \"" + value + "\": " + (errno ? std::strerror(errno) : "not a file");
        s.caFile = value;
    } else if (n == "--device-sim") s.deviceSimSocket = value;
    else if (n == "--sdcard-root") s.sdcardRoot = value;
    else if (n.rfind("--device-", 0) == 0) o.device[n.substr(9)] = value;
    return "";
}

// Tells whether the flag stood on the command line; a value that came from the environment does
// not count.
bool hasFlag(const std::vector<std::pair<const Flag*, std::string>>& given, const char* name) {
    for (auto& g : given)
        if (std::string(g.first->name) == name) return true;
    return false;
}

// Whether text is well-formed UTF-8 (no overlong forms, surrogates or code
// points past U+10FFFF): the start instruction is JSON text, and a name
// that is not cannot travel in it.
bool isUtf8(std::string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    // Tests one continuation byte. The bounds check comes first, so a sequence cut off at the end
    // of the text fails instead of reading past it. The narrower limits passed for some second
    // bytes are what rule out the forbidden forms.
    auto cont = [&](size_t at, unsigned lo = 0x80, unsigned hi = 0xBF) {
        return at < n && unsigned(uint8_t(text[at])) >= lo && unsigned(uint8_t(text[at])) <= hi;
    };
    while (i < n) {
        const unsigned c = uint8_t(text[i]);
        // Stays 0 for a byte that cannot start a character (0x80 to 0xC1, 0xF5 and up) and for a
        // bad continuation. The special lead bytes are tested before the ranges: ED A0 80 would
        // encode the surrogate U+D800, but after ED the second byte may be at most 9F, so A0 fails
        // and the text is refused.
        size_t len = 0;
        if (c < 0x80) len = 1;
        else if (c >= 0xC2 && c <= 0xDF) len = cont(i + 1) ? 2 : 0;
        else if (c == 0xE0) len = cont(i + 1, 0xA0) && cont(i + 2) ? 3 : 0;
        else if (c == 0xED) len = cont(i + 1, 0x80, 0x9F) && cont(i + 2) ? 3 : 0;
        else if (c >= 0xE1 && c <= 0xEF) len = cont(i + 1) && cont(i + 2) ? 3 : 0;
        else if (c == 0xF0) len = cont(i + 1, 0x90) && cont(i + 2) && cont(i + 3) ? 4 : 0;
        else if (c == 0xF4) len = cont(i + 1, 0x80, 0x8F) && cont(i + 2) && cont(i + 3) ? 4 : 0;
        else if (c >= 0xF1 && c <= 0xF3) len = cont(i + 1) && cont(i + 2) && cont(i + 3) ? 4 : 0;
        if (len == 0) return false;
        i += len;
    }
    return true;
}

// The name for a message: bytes that are not text shown as '?'.
std::string printable(const std::string& name) {
    std::string out;
    for (char ch : name) out += (uint8_t(ch) < 0x20 || uint8_t(ch) >= 0x80) ? '?' : ch;
    return out;
}

// Files to play: the first opens in the local player through the start
// instruction (action 80), as the system service would hand one over; the
// local list shows the first file's folder unless folders were given.
std::string applyFiles(const std::vector<std::string>& files, AppSettings& s, RunOptions& o, bool instructionFlag,
                       bool scanGiven) {
    namespace fs = std::filesystem;
    // Only the flag conflicts with a file; an instruction from the environment is simply
    // overwritten further down. A scene conflicts whichever way it was set, because o.scene does
    // not record its source.
    if (instructionFlag) return "a file to play and --start-instruction cannot be given together";
    if (!o.scene.empty()) return "a file to play and --scene cannot be given together";
    for (const std::string& f : files) {
        // The system would open the name only up to the NUL: another file.
        if (f.find('\0') != std::string::npos) return "cannot play \"" + printable(f) + "\": its name holds a NUL byte";
        // The overloads that take an error code report a failure here instead of throwing out of
        // the parser.
        std::error_code ec;
        fs::path p = fs::absolute(f, ec);
        if (ec || !fs::is_regular_file(p, ec))
            return "cannot play \"" + f + "\": " + (fs::exists(p, ec) ? "not a file" : "no such file");
        errno = 0;
        // A regular file can still be unreadable, so it is opened once now to get the system's
        // reason for the message.
        std::ifstream in(p, std::ios::binary);
        if (!in) return "cannot play \"" + f + "\": " + std::strerror(errno);
        // The UTF-8 test runs on the absolute path, so a badly named parent folder is refused even
        // when the file's own name is fine.
        std::string path = p.lexically_normal().string();
        if (!isUtf8(path))
            return "cannot play \"" + printable(path) +
                   "\": its path is not UTF-8 text (rename the file or its folder)";
        o.files.push_back(std::move(path));
    }
    // The ordered type keeps "action" as the first key. dump() throws on strings that are not
    // UTF-8, which the check in the loop has already excluded. The list cannot be empty here, as
    // the caller skips this function without files.
    nlohmann::ordered_json start;
    start["action"] = 80;
    start["locationVideoData"] = {{"locationVideoPath", o.files.front()}, {"type", 1}};
    s.startInstruction = start.dump();
    s.playFiles = o.files;
    // For /v/a.mp4 the list becomes just /v; files after the first do not add their folders.
    if (!scanGiven) s.scanDirs = {fs::path(o.files.front()).parent_path().string()};
    return "";
}

}  // namespace

std::string UsageText() {
    std::ostringstream out;
    out << "Usage: vyrspace [options] [FILE...]\n\n"
           "Plays FILE (a video file) in the local player; without one, starts on the main screen.\n\n"
           "Options (environment variable in brackets; the flag wins):\n";
    for (auto& f : flags()) {
        // Help texts start at column 34. "  --edition china|overseas|test" is 31 characters and
        // gets 3 spaces; an entry of 34 or more puts its help on the next line.
        std::string left = std::string("  ") + f.name + (f.arg ? std::string(" ") + f.arg : "");
        out << left;
        if (left.size() < 34) out << std::string(34 - left.size(), ' ');
        else out << "\n" << std::string(34, ' ');
        out << f.help;
        if (f.env) out << " [" << f.env << "]";
        out << "\n";
    }
    out << "\nSIGINT or SIGTERM stops the program cleanly (exit status 0); a second signal, or a\n"
           "stop that takes longer than 10 s, ends it at once with 128 + the signal number.\n";
    return out.str();
}

ParseResult ParseCommandLine(const std::vector<std::string>& args, AppSettings& settings,
                             const std::function<const char*(const char*)>& envLookup,
                             const StartInstructionCheck& checkStart) {
    ParseResult r;
    auto env = envLookup ? envLookup : [](const char* k) -> const char* { return std::getenv(k); };

    // Kept in the order given, repeats included: a repeated flag is applied again, so the last
    // value wins, except for --scan-dir, which adds up.
    std::vector<std::pair<const Flag*, std::string>> given;
    std::vector<std::string> files;
    bool onlyFiles = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        // An empty argument and a lone "-" count as files, not as options.
        if (onlyFiles || a.empty() || a[0] != '-' || a == "-") {
            files.push_back(a);
            continue;
        }
        if (a == "--") {
            onlyFiles = true;
            continue;
        }
        if (a == "-h") a = "--help";
        std::string value;
        bool inlineValue = false;
        // Splits at the first "=", so the value may hold more of them: --token=a=b gives "a=b". An
        // empty value after "=" still counts as given.
        if (auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = a.substr(eq + 1);
            a = a.substr(0, eq);
            inlineValue = true;
        }
        const Flag* f = findFlag(a);
        if (!f) {
            r.ok = false;
            r.showUsage = true;
            // Quotes the argument as typed, because a may have been cut or replaced by now.
            r.error = "unknown option \"" + args[i] + "\"";
            return r;
        }
        if (f->arg && !inlineValue) {
            if (i + 1 >= args.size()) {
                r.ok = false;
                r.showUsage = true;
                r.error = std::string(f->name) + " needs a value (" + f->arg + ")";
                return r;
            }
            // The next argument is taken whatever it looks like: "--frames -1" consumes the -1,
            // and apply() then refuses it as negative.
            value = args[++i];
        }
        given.emplace_back(f, value);
    }

    // Environment first, so flags override it.
    for (auto& f : flags()) {
        if (!f.env) continue;
        // A variable whose flag is present is not even read, so a bad value in it cannot stop the
        // start.
        bool flagged = false;
        for (auto& g : given) flagged |= g.first == &f;
        if (flagged) continue;
        // A variable that is set but empty is treated as absent.
        if (const char* v = env(f.env); v && *v) {
            std::string err = apply(f, v, settings, r.options, true, checkStart);
            if (!err.empty()) {
                r.ok = false;
                // The text from apply() names the flag, so the variable is put in front to show
                // where the bad value came from.
                r.error = std::string(f.env) + ": " + err;
                return r;
            }
        }
    }
    // Makes the clearing happen once: "--scan-dir a --scan-dir b" drops the earlier list at a and
    // then keeps both.
    bool scanFromFlags = false;
    for (auto& [f, value] : given) {
        if (std::string(f->name) == "--scan-dir" && !scanFromFlags) {
            settings.scanDirs.clear();  // flags replace the default list
            scanFromFlags = true;
        }
        std::string err = apply(*f, value, settings, r.options, false, checkStart);
        if (!err.empty()) {
            r.ok = false;
            r.error = err;
            return r;
        }
    }
    // With --help or --version the files are not checked, so a missing one does not get in the
    // way.
    if (!files.empty() && !r.options.help && !r.options.version) {
        // The environment is asked again because settings.scanDirs alone cannot tell a default
        // list from a chosen one.
        const char* scanEnv = env("VYR_SCAN_DIR");
        bool scanGiven = hasFlag(given, "--scan-dir") || (scanEnv && *scanEnv);
        if (std::string err = applyFiles(files, settings, r.options, hasFlag(given, "--start-instruction"), scanGiven);
            !err.empty()) {
            r.ok = false;
            r.error = err;
        }
    }
    return r;
}

}  // namespace app
