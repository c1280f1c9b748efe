#pragma once
// Rules for file names built from outside input (URLs, service records), so
// that such a name always lands inside the folder it was meant for.
#include <cstddef>
#include <string>
#include <string_view>

class ToolSafePath {
public:
    static constexpr std::size_t kNameMax = 255;   // bytes in one name
    static constexpr std::size_t kPathMax = 4095;  // bytes in a whole path

    // One name: not empty, not "." or "..", no "/", "\", NUL or other
    // control character, at most kNameMax bytes.
    static bool IsSafeName(std::string_view name);
    // Safe names joined by single "/", with none leading or trailing.
    static bool IsSafeRelativePath(std::string_view path);
    // The extension of a URL's path (query and fragment left out) when it is
    // 1 to 16 letters or digits; "" otherwise.
    static std::string SimpleExtension(std::string_view url);

    // Where a downloaded file is saved: folder + "/" + saveFileName + "." +
    // everything after the URL's last "." (query included, so
    // "clip.mp4?sig=1" gives "mp4?sig=1"). When that is not a safe name in
    // the folder, the name is saveFileName (or its MD5 when it is not safe
    // itself) plus the URL's simple extension, if any.
    static std::string DownloadFilePath(const std::string& folder, const std::string& saveFileName,
                                        const std::string& url);
};
