/*
 * Checks file names and relative paths, and builds download paths from a save name and a URL.
 * IsSafeName is the base rule: the relative-path check applies it to each part, and
 * DownloadFilePath tests its candidates with it, falling back to simpler names and finally to an
 * MD5.
 */
#include "tools/ToolSafePath.h"

#include <cctype>

#include "tools/ToolMD5.h"

bool ToolSafePath::IsSafeName(std::string_view name) {
    if (name.empty() || name.size() > kNameMax || name == "." || name == "..") return false;
    for (char ch : name) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
    }
    return true;
}

bool ToolSafePath::IsSafeRelativePath(std::string_view path) {
    if (path.empty()) return false;
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        std::string_view part = path.substr(start,
                                            slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // Stray slashes fail here as empty parts: "a//b" has one in the middle, and "a/" leaves
        // one after its last slash.
        if (!IsSafeName(part)) return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

std::string ToolSafePath::SimpleExtension(std::string_view url) {
    std::string_view path = url.substr(0, url.find_first_of("?#"));
    // Only the last segment counts, so the dot in "v1.2/clip" is no extension, while
    // "v/clip.mp4?x=a.b" gives "mp4".
    path = path.substr(path.find_last_of("/\\") == std::string_view::npos ? 0 : path.find_last_of("/\\") + 1);
    size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return "";
    std::string_view ext = path.substr(dot + 1);
    if (ext.empty() || ext.size() > 16) return "";
    for (char c : ext)
        if (!std::isalnum(static_cast<unsigned char>(c))) return "";
    return std::string(ext);
}

std::string ToolSafePath::DownloadFilePath(const std::string& folder, const std::string& saveFileName,
                                           const std::string& url) {
    size_t dot = url.rfind('.');
    std::string name = saveFileName + "." + (dot == std::string::npos ? url : url.substr(dot + 1));
    auto fits = [&](const std::string& n) { return IsSafeName(n) && folder.size() + 1 + n.size() <= kPathMax; };
    // With "clip.mp4?u=a/b" the text after the last dot is "mp4?u=a/b"; its slash fails the test,
    // and the simple extension "mp4" is used below.
    if (fits(name)) return folder + "/" + name;
    std::string ext = SimpleExtension(url);
    // Never empty, so GetMD5 has something to digest.
    std::string hashed = ToolMD5::GetMD5(std::string_view(saveFileName + "\n" + url));
    std::string base = IsSafeName(saveFileName) ? saveFileName : hashed;
    name = ext.empty() ? base : base + "." + ext;
    // A safe save name can still be too long once the extension is added; the 32-digit digest
    // replaces it.
    if (!fits(name)) name = ext.empty() ? hashed : hashed + "." + ext;
    return folder + "/" + name;
}
