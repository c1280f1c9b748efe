// Where outside URLs land on disk: the image cache's path for a URL, the
// saved name of a downloaded video, and the escaped request URL. A URL may
// pick any name inside its folder, never one outside it.
#include <string>

#include "fuzz/FuzzTarget.h"
#include "tools/ToolFileCache.h"
#include "tools/ToolMD5.h"
#include "tools/ToolSafePath.h"

VYR_FUZZ_TARGET(cache_path) {
    vyrfuzz::QuietLog();
    const std::string url(vyrfuzz::Text(data, size));

    const std::string& root = ToolFileCache::cachePath();
    if (url.empty()) return 0;  // Load never locates an empty URL
    ToolFileCache::Location loc = ToolFileCache::Locate(url);
    VYR_FUZZ_CHECK(loc.filePath == root + "/" + loc.typeFolder + "/" + loc.fileName, "the path is not its parts");
    VYR_FUZZ_CHECK(ToolSafePath::IsSafeRelativePath(loc.typeFolder + "/" + loc.fileName),
                   "a cache path leaves the cache folder");
    VYR_FUZZ_CHECK(loc.filePath.size() <= ToolSafePath::kPathMax, "a cache path is too long");
    VYR_FUZZ_CHECK(ToolFileCache::Locate(url).filePath == loc.filePath, "a URL maps to two cache paths");

    const std::string folder = "/sdcard/Movies/VyrVideos";
    const std::string md5 = url.empty() ? std::string() : ToolMD5::GetMD5(std::string_view(url));
    for (const std::string& saveName : {md5, url}) {
        const std::string saved = ToolSafePath::DownloadFilePath(folder, saveName, url);
        VYR_FUZZ_CHECK(saved.rfind(folder + "/", 0) == 0, "a saved video leaves its folder");
        VYR_FUZZ_CHECK(ToolSafePath::IsSafeName(saved.substr(folder.size() + 1)), "a saved name is not one safe name");
        VYR_FUZZ_CHECK(saved.size() <= ToolSafePath::kPathMax, "a saved path is too long");
    }

    const std::string escaped = ToolFileCache::EscapeUrl(url);
    for (char ch : escaped) {
        auto c = static_cast<unsigned char>(ch);
        VYR_FUZZ_CHECK(c > 0x20 && c < 0x7f, "an escaped URL keeps a byte a request line cannot carry");
    }
    return 0;
}
