// The URL-keyed file cache: the mapping, the miss (download, write, plain
// path) and the hit ("file://" path, no request), failures, and hostile URLs
// that must never write outside the cache folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Debug.h"
#include "engine/core/Component.h"
#include "support/ChildProcess.h"
#include "support/EngineFixture.h"
#include "TestFolder.h"
#include "tools/ToolFileCache.h"
#include "tools/ToolMD5.h"

namespace {

namespace fs = std::filesystem;
using Bytes = ToolFileCache::Bytes;

// The component that load routines run on; its isRunning and stopRoutine take the handle from
// DownLoad.
struct Owner : engine::Component {};

// Points the cache at a temporary folder and replaces the network with a scripted answer. Members
// are set up in declaration order: the folder exists before the environment variable names a path
// in it, and both are ready when the constructor body resets the cache path.
class FileCache : public vyrtest::EngineTest {
protected:
    vyrtest::TestFolder folder;
    // Deep enough that a path climbing out of the cache still lands in folder.
    vyrtest::ScopedEnv cacheHome{"XDG_CACHE_HOME", folder.str("a/b/c/d")};
    // URLs as the transport receives them, that is after escaping, which can differ from what the
    // test loaded.
    std::vector<std::string> requested;
    // Read when the answer is due, two frames after the request.
    bool networkFails = false;
    Owner* owner = nullptr;

    // calls tells a load that never called back from one that delivered an empty body, and shows a
    // double callback.
    struct Result {
        int calls = 0;
        std::string path;
        std::string data;
    };

    FileCache() {
        // Must run with the environment already redirected, so that the path of an earlier test is
        // not carried over.
        ToolFileCache::ResetCachePath();
        // Answers two frames later with a body that names the URL.
        ToolFileCache::networkFetch() =
            [this](std::string url, std::function<void(ToolFileCache::FetchResult)> done) -> engine::Routine {
            requested.push_back(url);
            co_await engine::NextFrame{};
            co_await engine::NextFrame{};
            if (networkFails) done({false, {}, "HTTP/1.1 404 Not Found"});
            else done({true, vyrtest::bytes("body of " + url), {}});
        };
        owner = engine.createObject("Owner")->addComponent<Owner>();
    }
    ~FileCache() override {
        // The scripted fetch captures this, so it must be removed before the fixture is gone.
        ToolFileCache::ResetNetworkFetch();
        ToolFileCache::ResetCachePath();
    }

    // Starts a load and ticks the engine until its routine ends. Waiting for the routine instead
    // of the callback lets failed loads return too, with calls still 0.
    Result load(const std::string& url) {
        Result r;
        auto handle = ToolFileCache::DownLoad(*owner, url, [&r](const std::string& path, const Bytes& data) {
            ++r.calls;
            r.path = path;
            r.data.assign(data.begin(), data.end());
        });
        EXPECT_TRUE(tickUntilReal([&] { return !owner->isRunning(handle); })) << "load of " << url << " hung";
        return r;
    }
};

// Also shows that the constructor's reset took up the redirected folder.
TEST_F(FileCache, CachePathIsUnderTheUsersCacheFolder) {
    EXPECT_EQ(ToolFileCache::cachePath(), folder.str("a/b/c/d") + "/vyrspace/LumoraspaceCache");
}

TEST_F(FileCache, MappingKeepsTypeFolderAndFileNameWithQuery) {
    struct Case {
        const char* url;
        const char* typeFolder;
        const char* fileName;
    };
    const Case cases[] = {
        {"https://cdn.example/img/a1.jpg", "jpg", "a1.jpg"},
        {"https://cdn.example/img/a1.png?v=2", "png?v=2", "a1.png?v=2"},
        {"https://cdn.example/a.b/c", "b/c", "c"},  // no extension: nested folders
        {"https://cdn.example/u/avatar", "example/u/avatar", "avatar"},
        {"a1.jpg", "jpg", "a1.jpg"},
    };
    for (const Case& c : cases) {
        auto loc = ToolFileCache::Locate(c.url);
        EXPECT_EQ(loc.typeFolder, c.typeFolder) << c.url;
        EXPECT_EQ(loc.fileName, c.fileName) << c.url;
        EXPECT_EQ(loc.filePath, ToolFileCache::cachePath() + "/" + c.typeFolder + "/" + c.fileName) << c.url;
    }
}

TEST_F(FileCache, MissDownloadsAndWritesThenHitReadsTheFileWithoutARequest) {
    // The space separates the two forms of the URL: the file name keeps it, while the request
    // carries %20.
    const std::string url = "https://cdn.example/img/my avatar.png";
    Result first = load(url);
    ASSERT_EQ(first.calls, 1);
    const std::string path = ToolFileCache::cachePath() + "/png/my avatar.png";
    EXPECT_EQ(first.path, path);
    EXPECT_EQ(requested, std::vector<std::string>{"https://cdn.example/img/my%20avatar.png"});
    EXPECT_EQ(first.data, "body of https://cdn.example/img/my%20avatar.png");
    EXPECT_EQ(vyrtest::readAll(path), first.data);

    Result second = load(url);
    ASSERT_EQ(second.calls, 1);
    EXPECT_EQ(second.path, "file://" + path);
    EXPECT_EQ(second.data, first.data);
    EXPECT_EQ(requested.size(), 1u);
}

// The host and the folders before the last segment are not part of the key. The second URL is
// therefore a hit on the first one's file and gets the first one's body.
TEST_F(FileCache, SameLastSegmentSharesOneFile) {
    load("https://one.example/x/face.jpg");
    Result other = load("https://two.example/y/face.jpg");
    EXPECT_EQ(other.path, "file://" + ToolFileCache::cachePath() + "/jpg/face.jpg");
    EXPECT_EQ(other.data, "body of https://one.example/x/face.jpg");
}

TEST_F(FileCache, FailuresAreLoggedAndNeverCallBack) {
    // An empty URL ends before the transport is asked.
    EXPECT_EQ(load("").calls, 0);
    EXPECT_TRUE(requested.empty());

    networkFails = true;
    EXPECT_EQ(load("https://cdn.example/gone.png").calls, 0);
    EXPECT_TRUE(log.contains(
        engine::LogLevel::Error,
        "ToolCacheManager.DownLoadByOvrinWebRequest==>HTTP/1.1 404 Not Found:https://cdn.example/gone.png"));
    // A failed download must leave no file, or the next load would take it for a hit.
    EXPECT_FALSE(fs::exists(ToolFileCache::cachePath() + "/png/gone.png"));

    // An empty function stands for having no transport, which is reported separately from an HTTP
    // error.
    ToolFileCache::networkFetch() = nullptr;
    EXPECT_EQ(load("https://cdn.example/other.png").calls, 0);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "no HTTP transport:https://cdn.example/other.png"));
}

TEST_F(FileCache, OnlyWebAddressesAreLoaded) {
    folder.write("secret.png", "local picture");
    const std::string local = folder.str("secret.png");
    // Taken after the local picture is written, so any later difference comes from the loads.
    const std::set<std::string> before = folder.tree();
    // The cases cover local files with and without a scheme, other schemes, and "httpx", which
    // shows that starting with "http" is not enough.
    for (const std::string& url :
         std::vector<std::string>{"file://" + local, "FILE://" + local, local, "ftp://h.example/a.png",
                                  "data:image/png;base64,AAAA", "httpx://h.example/a.png"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(load(url).calls, 0);
        EXPECT_TRUE(log.contains(engine::LogLevel::Error,
                                 "ToolFileCache.Load==>refused, only http and https URLs are loaded: " + url));
    }
    EXPECT_TRUE(requested.empty());
    EXPECT_EQ(folder.tree(), before) << "something was copied into the cache";
    // Comes after the snapshot comparison because this load succeeds and adds a file to the cache.
    EXPECT_EQ(load("HTTPS://cdn.example/Face.png").calls, 1) << "the scheme is read without regard to case";
}

TEST_F(FileCache, UnreadableCachedFileIsReportedNotDeletedNorFetchedAgain) {
    const std::string path = ToolFileCache::cachePath() + "/png/broken.png";
    // A directory at the file's path passes an existence check but cannot be read as a file, so
    // the load counts as a hit and then fails.
    fs::create_directories(path);  // something that exists but cannot be read as a file
    EXPECT_EQ(load("https://cdn.example/broken.png").calls, 0);
    EXPECT_TRUE(requested.empty());
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "ToolCacheManager.DownLoadByOvrinWebRequest==>"));
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(FileCache, StoppedLoadNeverCallsBack) {
    int calls = 0;
    auto handle = ToolFileCache::DownLoad(*owner, "https://cdn.example/slow.png",
                                          [&](const std::string&, const Bytes&) { ++calls; });
    // One tick leaves the two-frame answer still pending, so the load is stopped midway. The five
    // frames that follow are more than the answer would have needed.
    tick();
    owner->stopRoutine(handle);
    frames(5);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(fs::exists(ToolFileCache::cachePath() + "/png/slow.png"));
}

// The real transport against a loopback server: the first load is a GET, the
// second reads the disk and sends nothing.
TEST_F(FileCache, OverHttpTheSecondLoadSendsNoRequest) {
    // Removes the scripted fetch that the constructor installed, so requests go over HTTP.
    ToolFileCache::ResetNetworkFetch();
    // The length covers eight signature bytes and eight of text. The picture need not be
    // decodable, because the cache stores bytes as they come.
    folder.write("www/img/face.png", std::string("\x89PNG\r\n\x1a\n-pixels-", 16));
    vyrtest::ChildProcess server(vyrtest::ChildProcess::pythonScript("tools/static_server.py", {folder.str("www")}));
    const int port = vyrtest::readPortLine(server);
    // Without a port there is no server to ask, so the test stops here.
    ASSERT_GT(port, 0);
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    Result first = load(base + "/img/face.png");
    ASSERT_EQ(first.calls, 1);
    EXPECT_EQ(first.path, ToolFileCache::cachePath() + "/png/face.png");
    EXPECT_EQ(first.data, vyrtest::readAll(folder.str("www/img/face.png")));
    // The server prints a line per request. Reading this one now means that any line found after
    // the second load would be a new request.
    EXPECT_EQ(server.readLine(), "GET /img/face.png");

    Result second = load(base + "/img/face.png");
    EXPECT_EQ(second.path, "file://" + first.path);
    EXPECT_EQ(second.data, first.data);
    EXPECT_TRUE(server.drainLines().empty());

    // The server has no such file, so this takes the failure path with the real transport: an
    // error in the log and nothing on disk.
    EXPECT_EQ(load(base + "/img/missing.png").calls, 0);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "ToolCacheManager.DownLoadByOvrinWebRequest==>"));
    EXPECT_FALSE(std::filesystem::exists(ToolFileCache::cachePath() + "/png/missing.png"));
}

// One URL with the place its file must take. The url is a std::string so that it can hold a zero
// byte.
struct HostileCase {
    const char* name;
    std::string url;
    // Where Locate must keep the URL ("" when it goes to the hashed folder).
    std::string keptAt;
};

// GoogleTest finds this by argument type and prints the short name in place of the URL, which may
// hold control characters or hundreds of letters.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

// Takes the scripted network and temporary cache from FileCache and adds the URL as a parameter.
class HostileUrl : public FileCache, public ::testing::WithParamInterface<HostileCase> {};

// Loads the URL once, compares the folder tree before and after, checks where the file went, then
// loads it again to show that the mapping is stable.
TEST_P(HostileUrl, StaysInsideTheCacheFolderAndMapsTheSameEachTime) {
    const HostileCase& c = GetParam();
    const std::set<std::string> before = folder.tree();
    Result first = load(c.url);
    ASSERT_EQ(first.calls, 1) << "the download must still be cached and delivered";

    const std::string root = ToolFileCache::cachePath();
    // The cache folder relative to the test folder, in the form tree() uses, with a slash at the
    // end so that a sibling with a longer name does not match.
    const std::string cacheRel = fs::relative(root, folder.path()).string() + "/";
    const std::set<std::string> after = folder.tree();
    for (const auto& entry : before) EXPECT_EQ(after.count(entry), 1u) << "removed " << entry;
    // A new entry is accepted if it lies in the cache, is the cache folder, or is one of its
    // parents, such as "a/b/", which the first write had to create.
    for (const auto& entry : after)
        if (!before.count(entry) && (entry + "/").rfind(cacheRel, 0) != 0 && entry + "/" != cacheRel &&
            cacheRel.rfind(entry, 0) != 0)
            ADD_FAILURE() << "wrote outside the cache: " << entry;

    // canonical resolves ".." and symbolic links, so the prefix check sees where the file really
    // is and not how its path is spelled.
    const fs::path canonical = fs::canonical(first.path);
    EXPECT_EQ(canonical.string().rfind(fs::canonical(root).string() + "/", 0), 0u) << canonical;
    if (c.keptAt.empty()) {
        auto ext = std::string(fs::path(first.path).extension());
        // The hashed name uses the MD5 of the URL as given, before escaping. The extension is
        // taken from the result itself, so this check does not fix which extension is chosen.
        EXPECT_EQ(first.path, root + "/_hashed/" + ToolMD5::GetMD5(c.url) + ext);
    } else {
        EXPECT_EQ(first.path, root + "/" + c.keptAt);
    }

    Result again = load(c.url);
    EXPECT_EQ(again.path, "file://" + first.path);
    EXPECT_EQ(again.data, first.data);
    // One request over both loads: the second URL mapped to the file that the first had written.
    EXPECT_EQ(requested.size(), 1u);
}

// Common Linux file systems allow 255 bytes in one file name, so 300 cannot be stored as it is.
const std::string kLong(300, 'a');

// A URL keeps its plain mapping when neither part of it is a problem: "/../x.png" gives "png" and
// "x.png", and the dots drop out. Percent-encoded dots stay as literal text, since the file system
// does not decode them. An empty keptAt marks URLs whose parts would be absolute, empty, too long,
// contain ".." or backslashes, or fall into the _hashed folder itself: "x./etc/passwd" has the
// type folder "/etc/passwd". The zero-byte case passes its length, 25, because a plain literal
// would end at the zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileUrl,
    ::testing::Values(HostileCase{"DotDotBeforeTheName", "https://h.example/../x.png", "png/x.png"},
                      HostileCase{"DotDotInFullUrl", "https://h.example/a/../../../x.png", "png/x.png"},
                      HostileCase{"DotDotInQuery", "https://h.example/v.png?f=../../x", ""},
                      HostileCase{"BareDotDotInQuery", "https://h.example/v.png?f=..", ""},
                      HostileCase{"EncodedDotDot", "https://h.example/%2e%2e", "example/%2e%2e/%2e%2e"},
                      HostileCase{"EncodedDotDotInUrl", "https://h.example/%2e%2e%2f", "example/%2e%2e%2f/%2e%2e%2f"},
                      HostileCase{"Backslashes", "https://h.example/a\\..\\b.png", ""},
                      HostileCase{"BackslashesInUrl", "https://h.example/a\\..\\..\\b.png", ""},
                      HostileCase{"Nul", std::string("https://h.example/x\0y.png", 25), ""},
                      HostileCase{"LongLastSegment", "https://h.example/" + kLong + ".png", ""},
                      HostileCase{"LongNoExtension", "https://h.example/" + kLong, ""},
                      HostileCase{"NoExtension", "https://h.example/img/avatar", "example/img/avatar/avatar"},
                      HostileCase{"DotInFolder", "https://h.example/a.b/c", "b/c/c"},
                      HostileCase{"FragmentExe", "https://h.example/#.exe", "exe/#.exe"},
                      HostileCase{"EndsInDotDot", "https://h.example/..", ""},
                      HostileCase{"EndsInDot", "https://h.example/a/.", ""},
                      HostileCase{"AbsoluteTypeFolder", "https://h.example/x./etc/passwd", ""},
                      HostileCase{"DoubleSlash", "https://h.example/a.b//c", ""},
                      HostileCase{"ReservedFolder", "https://h.example/x._hashed/y", ""},
                      HostileCase{"ControlCharacter", "https://h.example/a\nb.png", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A percent sign followed by two hex digits is kept, so an already escaped URL is not escaped
// twice; any other becomes %25. Characters outside ASCII are escaped per UTF-8 byte, three for
// each of the two here. The separators ?, &, = and # pass unchanged, because escaping them would
// change what the URL means.
TEST(ToolFileCacheEscape, EscapesWhatARequestCannotCarry) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://h.example/a b.png", "https://h.example/a%20b.png"},
        {"https://h.example/%2e%2E", "https://h.example/%2e%2E"},
        {"https://h.example/100%", "https://h.example/100%25"},
        {"https://h.example/%zz", "https://h.example/%25zz"},
        {"https://h.example/头像.png", "https://h.example/%E5%A4%B4%E5%83%8F.png"},
        {"https://h.example/a\"<>\\^`{|}", "https://h.example/a%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"https://h.example/p?q=1&r=2#f", "https://h.example/p?q=1&r=2#f"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(ToolFileCache::EscapeUrl(in), out) << in;
}

}  // namespace
