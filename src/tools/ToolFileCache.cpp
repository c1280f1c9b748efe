/*
 * Serves web files through a disk cache: a file found under the path derived from its URL is read
 * from disk, and otherwise it is fetched and stored there. Load does the routing: Locate turns the
 * raw URL into a path, and DownLoadByOvrinWebRequest brings the bytes from disk or network as one
 * optional result. On a miss, Load's inner callback writes the bytes to disk before handing them
 * on. The cache path and the transport are process-wide state behind accessors, each with a reset
 * that brings back the default.
 */
#include "tools/ToolFileCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/AppSettings.h"
#include "app/Debug.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/net/WebRequest.h"
#include "tools/ToolMD5.h"
#include "tools/ToolSafePath.h"
#include "engine/core/ProcessState.h"

namespace {
// Tests in one executable must each start from a fresh process's state.
[[maybe_unused]] const bool kToolFileCacheResets = engine::ProcessState::onReset("ToolFileCache", [] {
    ToolFileCache::ResetCachePath();
    ToolFileCache::ResetNetworkFetch();
});
}  // namespace

namespace fs = std::filesystem;

namespace {

// Empty until cachePath() first needs it. A static inside a function is built on its first call,
// so the reset hook above can reach it whatever the order of static initialisation.
std::optional<std::string>& cachedPath() {
    static std::optional<std::string> path;
    return path;
}

constexpr std::string_view kFilePrefix = "file://";

// Only text is lowered, so prefix must be given in lower case: "HTTP" matches "http", but nothing
// matches a prefix with a capital letter.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// The service hands out picture addresses; anything but the web (a local
// path, "file://", another scheme) would copy a file of this device into
// the cache.
bool isWebUrl(std::string_view url) { return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://"); }

// Runs on a worker thread when an engine exists, so it works only with its argument and locals. ok
// is set solely at the end of the file; a read error clears the bytes, so a partial read does not
// pass for a file.
ToolFileCache::FetchResult readLocal(const std::string& path) {
    ToolFileCache::FetchResult r;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        r.error = "cannot open " + path + ": " + std::strerror(errno);
        return r;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        r.error = "not a readable file: " + path;
        ::close(fd);
        return r;
    }
    // The size is only a hint that saves regrowth; the loop reads to the end even if the file has
    // changed length since fstat.
    r.data.reserve(size_t(st.st_size));
    std::uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            r.data.insert(r.data.end(), buffer, buffer + n);
        } else if (n == 0) {
            r.ok = true;
            break;
        } else if (errno != EINTR) {
            r.error = "cannot read " + path + ": " + std::strerror(errno);
            r.data.clear();
            break;
        }
    }
    ::close(fd);
    return r;
}

// Written beside the target and renamed over it, so a reader never sees a
// half-written file and an interrupted write leaves the old one in place.
bool writeReplacing(const std::string& path, const ToolFileCache::Bytes& data, std::string& error) {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    char suffix[40];
    // The random part separates processes and the counter separates writes within one, so two
    // writers are unlikely to share a temporary file. With rd() at 0x1a2b and the counter at 3 the
    // name is .tmp-00001a2b0003.
    std::snprintf(suffix, sizeof suffix, ".tmp-%08x%04x", rd(), counter++ & 0xffff);
    fs::path target(path);
    // Staying in the target's folder keeps both names on one file system, which rename needs.
    fs::path temp = target.parent_path() / suffix;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot create " + temp.string() + ": " + std::strerror(errno);
            return false;
        }
        out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        // The stream buffers, so a full disk may show only when close() flushes. That is why the
        // state is tested after it and before the rename.
        out.close();
        if (!out) {
            error = "cannot write " + temp.string();
            std::error_code ec;
            fs::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        error = "cannot replace " + path + ": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace

// The strings and callback are taken by value because the routine outlives the call that made it.
// The body is copied out because the request dies with this routine.
engine::Routine ToolFileCache::WebRequestFetch(std::string url, std::function<void(FetchResult)> done) {
    auto request = engine::net::WebRequest::Get(url);
    // A stalled server must not hold the caller's routine for ever.
    request->setTimeout(60.0);
    request->sendWebRequest();
    co_await engine::WaitUntil{[&] { return request->isDone(); }};
    if (request->result() == engine::net::WebRequest::Result::Success) {
        const std::string& body = request->text();
        done({true, Bytes(body.begin(), body.end()), {}});
    } else {
        done({false, {}, request->error()});
    }
}

// Returned by reference so that a caller can assign another transport, or none, for later fetches.
ToolFileCache::NetworkFetch& ToolFileCache::networkFetch() {
    static NetworkFetch fetch = WebRequestFetch;
    return fetch;
}

void ToolFileCache::ResetNetworkFetch() { networkFetch() = WebRequestFetch; }

const std::string& ToolFileCache::cachePath() {
    auto& p = cachedPath();
    if (!p) p = app::AppSettings::UserCacheDir() + "/LumoraspaceCache";
    return *p;
}

void ToolFileCache::ResetCachePath() { cachedPath().reset(); }

// When the last dot comes before the last slash, the type folder has several levels: "a.b/c" gives
// folder "b/c" and file name "c", so the path ends in "b/c/c" if both parts pass the checks.
ToolFileCache::Location ToolFileCache::Locate(std::string_view url) {
    Location loc;
    size_t dot = url.rfind('.');
    size_t slash = url.rfind('/');
    loc.typeFolder = std::string(dot == std::string_view::npos ? url : url.substr(dot + 1));
    loc.fileName = std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
    const std::string& root = cachePath();
    // The folder test keeps plain names out of the hashed folder, where they could collide with an
    // MD5 name: a URL ending in "._hashed" is itself hashed. The 2 in the length counts the two
    // slashes added below.
    bool safe = ToolSafePath::IsSafeRelativePath(loc.typeFolder) && ToolSafePath::IsSafeName(loc.fileName) &&
                loc.typeFolder.substr(0, loc.typeFolder.find('/')) != kHashedFolder &&
                root.size() + loc.typeFolder.size() + loc.fileName.size() + 2 <= ToolSafePath::kPathMax;
    if (!safe) {
        std::string ext = ToolSafePath::SimpleExtension(url);
        loc.typeFolder = kHashedFolder;
        loc.fileName = ToolMD5::GetMD5(url) + (ext.empty() ? "" : "." + ext);
    }
    loc.filePath = root + "/" + loc.typeFolder + "/" + loc.fileName;
    return loc;
}

// Works byte by byte, so a UTF-8 character becomes one escape per byte. "a b%zz" turns into
// "a%20b%25zz".
std::string ToolFileCache::EscapeUrl(std::string_view url) {
    static const char* hex = "0123456789ABCDEF";
    auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    std::string out;
    out.reserve(url.size());
    for (size_t i = 0; i < url.size(); ++i) {
        auto c = static_cast<unsigned char>(url[i]);
        bool escape = c <= 0x20 || c >= 0x7f || std::strchr("\"<>\\^`{|}", c) != nullptr;
        // A percent sign followed by two hex digits is already an escape and is kept; otherwise
        // %20 would become %2520. A cut-off "%2" at the end becomes "%252".
        if (c == '%') escape = !(i + 2 < url.size() && isHex(url[i + 1]) && isHex(url[i + 2]));
        if (escape) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xf];
        } else {
            out += char(c);
        }
    }
    return out;
}

engine::RoutineHandle ToolFileCache::DownLoad(engine::Component& obj, std::string url, LoadCallback callback) {
    return obj.startRoutine(Load(std::move(url), std::move(callback)));
}

engine::Routine ToolFileCache::Load(std::string url, LoadCallback callback) {
    if (url.empty()) co_return;
    if (!isWebUrl(url)) {
        Tools::Debug::LogError("ToolFileCache.Load==>refused, only http and https URLs are loaded: " + url);
        co_return;
    }
    const Location loc = Locate(url);
    std::error_code ec;
    // Presence alone makes a hit; age and content are not checked. If exists() itself fails it
    // returns false, and the file is fetched.
    if (fs::exists(loc.filePath, ec)) {
        const std::string fileUrl = std::string(kFilePrefix) + loc.filePath;
        // Capturing locals by reference works because co_await keeps this frame alive until the
        // inner routine ends. The same holds for the download below.
        co_await DownLoadByOvrinWebRequest(fileUrl, [&](std::optional<Bytes> data) {
            if (data && callback) callback(fileUrl, *data);
        });
        co_return;
    }
    // Only the request uses the escaped form. loc came from the raw URL, so the cache path does
    // not depend on escaping.
    co_await DownLoadByOvrinWebRequest(EscapeUrl(url), [&](std::optional<Bytes> data) {
        if (!data) return;
        std::error_code dirError;
        fs::create_directories(fs::path(loc.filePath).parent_path(), dirError);
        std::string error;
        if (dirError)
            error = "cannot create " + fs::path(loc.filePath).parent_path().string() + ": " + dirError.message();
        if (error.empty()) writeReplacing(loc.filePath, *data, error);
        if (!error.empty()) Tools::Debug::LogError("ToolFileCache.Load==>" + error);
        if (callback) callback(loc.filePath, *data);
    });
}

engine::Routine ToolFileCache::DownLoadByOvrinWebRequest(std::string url, DataCallback callback) {
    FetchResult result;
    if (url.compare(0, kFilePrefix.size(), kFilePrefix) == 0) {
        std::string path = url.substr(kFilePrefix.size());
        // Reading on a worker keeps a large file from holding up the frame. Without a current
        // engine the read happens in place.
        if (engine::Engine* e = engine::Engine::current()) {
            result = co_await e->workers().run(e->mainThread(), [path] { return readLocal(path); });
        } else {
            result = readLocal(path);
        }
    } else if (NetworkFetch& fetch = networkFetch()) {
        bool done = false;
        co_await fetch(url, [&](FetchResult r) {
            // Only the first answer counts; a transport that calls done again is ignored.
            if (done) return;
            done = true;
            result = std::move(r);
        });
        // ok is still false here, so this text is what the failure branch below logs.
        if (!done) result.error = "the transport finished without an answer";
    } else {
        result.error = "no HTTP transport";
    }
    if (!result.ok) {
        Tools::Debug::LogError("ToolCacheManager.DownLoadByOvrinWebRequest==>" + result.error + ":" + url);
        if (callback) callback(std::nullopt);
        co_return;
    }
    if (callback) callback(std::move(result.data));
}
