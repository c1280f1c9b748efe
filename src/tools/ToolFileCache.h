#pragma once
// Downloaded files (avatars in practice) kept on disk by URL, so that a file
// fetched once is read from the disk afterwards.
//
// A URL maps to cachePath / type folder / file name: the type folder is
// everything after the URL's last "." (the whole URL without one), the file
// name everything after its last "/" (the whole URL without one), both with
// any query kept ("/img/a1.png?v=2" -> "png?v=2/a1.png?v=2"). A URL whose
// parts are not safe names inside the cache folder (".." or empty segments,
// backslashes, NUL, names too long) goes to the folder "_hashed" under the
// MD5 of the whole URL instead, the same file every time. Nothing ever
// resolves outside cachePath.
//
// Main thread only; the routines advance once per frame.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {
class Component;
}

class ToolFileCache {
public:
    using Bytes = std::vector<std::uint8_t>;
    // (path, data): the path has the "file://" prefix on a cache hit and is
    // plain after a fresh download.
    using LoadCallback = std::function<void(const std::string& path, const Bytes& data)>;
    using DataCallback = std::function<void(std::optional<Bytes> data)>;  // none on failure

    struct FetchResult {
        bool ok = false;
        Bytes data;
        std::string error;  // the transport's error text when !ok
    };
    // The network side of DownLoadByOvrinWebRequest: a routine that fetches a
    // URL and calls done once. The engine web request (a GET) unless replaced;
    // set to none, every network fetch fails with "no HTTP transport".
    using NetworkFetch = std::function<engine::Routine(std::string url, std::function<void(FetchResult)> done)>;
    static NetworkFetch& networkFetch();
    static void ResetNetworkFetch();
    static engine::Routine WebRequestFetch(std::string url, std::function<void(FetchResult)> done);

    static constexpr const char* kHashedFolder = "_hashed";

    struct Location {
        std::string typeFolder;
        std::string fileName;
        std::string filePath;  // cachePath + "/" + typeFolder + "/" + fileName
    };

    // The user's cache folder + "/LumoraspaceCache"; worked out on first use.
    static const std::string& cachePath();
    static void ResetCachePath();  // so the next use works it out again

    static Location Locate(std::string_view url);
    // The URL with characters a request line cannot carry percent-escaped.
    static std::string EscapeUrl(std::string_view url);

    // Starts Load on obj and returns the handle, so the caller can stop it.
    static engine::RoutineHandle DownLoad(engine::Component& obj, std::string url, LoadCallback callback);
    // Not called on failure, nor for an empty URL. Only http and https URLs
    // are loaded: any other is refused with an error line. A download that
    // cannot be written to the cache is logged and still handed to the
    // callback.
    static engine::Routine Load(std::string url, LoadCallback callback);
    // A "file://" URL reads the local path after the prefix, as it is.
    static engine::Routine DownLoadByOvrinWebRequest(std::string url, DataCallback callback);
};
