/*
 * Walks folders recursively and gathers video paths, with everything found, every problem and the
 * cancel flag written into one shared result. Each top-level folder is first mapped and made
 * absolute, then handed to the same Walker, whose set of visited folders therefore spans the whole
 * call. A folder that is missing or cannot be listed adds a problem line and the walk goes on;
 * only cancelling ends it early, and the paths gathered until then stay in the result.
 */
#include "local/LocalVideoWalk.h"

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string_view>
#include <utility>

#include "engine/platform/Platform.h"

namespace fs = std::filesystem;

namespace {

bool endsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class Walker {
public:
    Walker(const engine::CancelToken& cancel, LocalVideoWalkResult& out) : cancel_(cancel), out_(out) {}

    void collect(const std::string& dir) {
        if (cancel_.cancelled()) {
            out_.cancelled = true;
            return;
        }
        // A folder reached again through a link would loop forever.
        struct stat st {};
        if (::stat(dir.c_str(), &st) != 0) {
            out_.problems.push_back("\"" + dir + "\" does not exist");
            return;
        }
        // Device and inode identify the folder whatever path led to it, so one given twice, or
        // lying inside another given folder, is listed only once.
        if (!visited_.insert({st.st_dev, st.st_ino}).second) return;

        // One listing gives both the files and the subfolders.
        std::error_code ec;
        std::vector<std::string> subfolders;
        fs::directory_iterator it(dir, ec), end;
        if (ec) {
            out_.problems.push_back("cannot list \"" + dir + "\": " + ec.message());
            return;
        }
        // "/videos" becomes "/videos/" while "/videos/" stays as it is, so joined paths never get
        // a double slash.
        const std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
        for (; it != end; it.increment(ec)) {
            if (ec) {
                out_.problems.push_back("cannot list \"" + dir + "\": " + ec.message());
                break;
            }
            // An entry whose type cannot be read answers false to both tests and is skipped
            // without an exception.
            std::error_code typeError;
            const std::string name = it->path().filename().string();
            if (it->is_regular_file(typeError)) {
                if (!endsWith(name, ".meta") && endsWith(name, ".mp4")) out_.paths.push_back(prefix + name);
            } else if (it->is_directory(typeError)) {
                subfolders.push_back(prefix + name);
            }
        }
        // Descending only after the listing is finished keeps a folder's own files ahead of deeper
        // ones. The flag set in a nested call ends the loop at each level above.
        for (const std::string& sub : subfolders) {
            collect(sub);
            if (out_.cancelled) return;
        }
    }

private:
    const engine::CancelToken& cancel_;
    LocalVideoWalkResult& out_;
    std::set<std::pair<dev_t, ino_t>> visited_;
};

}  // namespace

LocalVideoWalkResult WalkLocalVideoFolders(const std::vector<std::string>& folders, const engine::CancelToken& cancel) {
    LocalVideoWalkResult result;
    Walker walker(cancel, result);
    for (const std::string& folder : folders) {
        const std::string mapped = engine::Platform::mapDevicePath(folder);
        std::error_code ec;
        fs::path absolute = fs::absolute(mapped, ec);
        // Normalising works on the text alone: "/a/./b/../c" becomes "/a/c". If no absolute path
        // can be made, the mapped one is walked as it stands.
        walker.collect(ec ? mapped : absolute.lexically_normal().string());
        if (result.cancelled) break;
    }
    return result;
}
