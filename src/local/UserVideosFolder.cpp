/*
 * Finds the folder by reading the config file line by line through ParseLine, falling back to a
 * default under the home folder, and checks that the result exists before returning it. Without
 * HOME there is no answer at all.
 */
#include "local/UserVideosFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace UserVideosFolder {

std::string ParseLine(const std::string& line, const std::string& home) {
    const std::string key = "XDG_VIDEOS_DIR=";
    size_t start = line.find_first_not_of(" \t");
    // The key must open the line after any blanks, so a line commented out with "#" does not
    // match.
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) return {};
    std::string value = line.substr(start + key.size());
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t')) value.pop_back();
    // The length test keeps a lone quote from passing as both the opening and the closing one.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return {};
    value = value.substr(1, value.size() - 2);
    // With home "/home/user", "$HOME/Films" becomes "/home/user/Films".
    if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
    // Only absolute folders; "$HOME/" alone means the user turned it off.
    if (value.empty() || value.front() != '/' || std::filesystem::path(value) == std::filesystem::path(home) ||
        value == home + "/")
        return {};
    return value;
}

std::string Find() {
    const char* h = std::getenv("HOME");
    const std::string home = h && *h ? h : "";
    if (home.empty()) return {};
    const char* c = std::getenv("XDG_CONFIG_HOME");
    const std::string config = c && *c ? c : home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line, found;
    // A later valid line replaces an earlier one, as an assignment would. A config file that
    // cannot be opened yields no lines and leads to the default.
    while (std::getline(in, line))
        if (std::string f = ParseLine(line, home); !f.empty()) found = f;
    if (found.empty()) found = home + "/Videos";
    std::error_code ec;
    return std::filesystem::is_directory(found, ec) ? found : std::string();
}

}  // namespace UserVideosFolder
