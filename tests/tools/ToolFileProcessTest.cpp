// File utilities: JSON files, listings, chunked and background reads,
// writes, saving, and the gallery hand-over.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "app/Debug.h"
#include "engine/core/Log.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Platform.h"
#include "TestFolder.h"
#include "tools/ToolFileProcess.h"

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;

// Runs the ToolFileProcess functions on real files inside the fixture's folder and checks what
// comes back, what is left on disk and which log lines were captured. Failures take two forms:
// some calls log an error and return, others throw, and the tests pin down which is which.
// Background reads call back from another thread, so those tests collect results in a
// mutex-guarded probe and wait with a time limit. The gallery hand-over runs against a fake Java
// backend that records calls, installed for the length of one test.
struct DataSample {
    std::string name;
    int count = 0;
    std::vector<std::string> tags;
    // One visitor serves both directions: members are passed by reference, so a writer can read
    // them and a reader can assign them. The order of the calls is the key order the expected JSON
    // text relies on.
    template <class V>
    void fields(V&& v) {
        v("name", name);
        v("count", count);
        v("tags", tags);
    }
};

class FileProcess : public ::testing::Test {
protected:
    vyrtest::TestFolder folder;
    engine::LogCapture log;
    // Info lines reach the capture only while this flag is on, and several tests look for them.
    FileProcess() { Tools::Debug::isEnableLog = true; }
    // The flag is static and outlives the fixture, so it is put back to off for the tests that
    // follow.
    ~FileProcess() override { Tools::Debug::isEnableLog = false; }
};

TEST_F(FileProcess, JsonRoundTripIndentedWithOneLineBreak) {
    const std::string path = folder.str("data.json");
    // The new JSON is 69 bytes, shorter than this text. A save that did not truncate would leave
    // old characters after the closing brace, and the exact comparison below would fail.
    folder.write("data.json", "old content that is longer than the new one ............................");
    DataSample out{"clip", 3, {"a", "b"}};
    ToolFileProcess::SaveJson(path, out);
    const std::string text = vyrtest::readAll(path);
    EXPECT_EQ(text, "{\n  \"name\": \"clip\",\n  \"count\": 3,\n  \"tags\": [\n    \"a\",\n    \"b\"\n  ]\n}\n");
    DataSample in;
    ToolFileProcess::ReadJson(path, in);
    EXPECT_EQ(in.name, "clip");
    EXPECT_EQ(in.count, 3);
    EXPECT_EQ(in.tags, (std::vector<std::string>{"a", "b"}));
}

TEST_F(FileProcess, JsonFailuresAreLoggedAndChangeNothing) {
    const std::string missing = folder.str("missing.json");
    // Saving JSON needs an existing target: a missing file is logged as an error and is not
    // created. The stream writer further down behaves differently and does create its file.
    ToolFileProcess::SaveJson(missing, DataSample{.name = "x"});
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(log.contains(LogLevel::Error, "SaveJson==>"));

    folder.write("bad.json", "{\"name\": ");
    folder.write("array.json", "[1, 2]");
    // Three separate failures: no file, text that stops in the middle of a value, and valid JSON
    // whose root is an array instead of an object.
    for (const char* file : {"missing.json", "bad.json", "array.json"}) {
        log.clear();
        // Both values differ from the member defaults, so a reader that reset the struct before
        // parsing failed would be noticed.
        DataSample data{.name = "kept", .count = 7};
        ToolFileProcess::ReadJson(folder.str(file), data);
        EXPECT_EQ(data.name, "kept") << file;
        EXPECT_EQ(data.count, 7) << file;
        EXPECT_TRUE(log.contains(LogLevel::Error, "ReadJson==>")) << file;
    }
}

TEST_F(FileProcess, ListingsSkipMetaFilesAndSubfolders) {
    // A missing folder gives nullopt while an empty one gives an empty list, so callers can tell
    // the two apart.
    EXPECT_EQ(ToolFileProcess::GetFilesFullName(folder.str("nope")), std::nullopt);
    fs::create_directory(folder.str("empty"));
    EXPECT_EQ(ToolFileProcess::GetFilesFullName(folder.str("empty")), std::vector<std::string>{});

    // Each file tests one rule: the .meta neighbour is skipped, the upper-case extension is still
    // listed when no type is asked for, and the file in sub stays out because this listing does
    // not descend.
    folder.write("v/a.mp4", "1");
    folder.write("v/a.mp4.meta", "2");
    folder.write("v/b.MP4", "3");
    folder.write("v/sub/c.mp4", "4");
    auto all = ToolFileProcess::GetFilesFullName(folder.str("v"));
    ASSERT_TRUE(all);
    // Directory iteration has no defined order, so the result is sorted before it is compared.
    std::sort(all->begin(), all->end());
    EXPECT_EQ(*all, (std::vector<std::string>{folder.str("v/a.mp4"), folder.str("v/b.MP4")}));

    std::vector<std::string> list{"kept"};
    // Matches are appended after what the list already holds, and the extension is compared with
    // case, which leaves b.MP4 out.
    ToolFileProcess::GetFilesFullNameByType(folder.str("v"), ".mp4", list);
    EXPECT_EQ(list, (std::vector<std::string>{"kept", folder.str("v/a.mp4")}));
    // A missing folder adds nothing and clears nothing: the two earlier entries stay.
    ToolFileProcess::GetFilesFullNameByType(folder.str("nope"), ".mp4", list);
    EXPECT_EQ(list.size(), 2u);
}

TEST_F(FileProcess, RecursiveListingIsDepthFirstAndSurvivesLinkLoops) {
    folder.write("r/top.mp4", "");
    folder.write("r/x/one.mp4", "");
    folder.write("r/x/deeper/two.mp4", "");
    folder.write("r/x/skip.txt", "");
    // The link leads back to the root of the walk. Following it would list top.mp4 again as
    // r/x/loop/top.mp4 and so on, so the exact count of three shows that it is not followed.
    fs::create_directory_symlink(folder.str("r"), folder.str("r/x/loop"));
    std::vector<std::string> list;
    ToolFileProcess::GetChildsFilesFullNameByType(folder.str("r"), ".mp4", list);
    // This has to be an ASSERT, because the next lines index the list.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], folder.str("r/top.mp4"));  // a folder's own files first
    EXPECT_EQ(list[1], folder.str("r/x/one.mp4"));
    EXPECT_EQ(list[2], folder.str("r/x/deeper/two.mp4"));

    std::vector<std::string> none;
    ToolFileProcess::GetChildsFilesFullNameByType(folder.str("nope"), ".mp4", none);
    EXPECT_TRUE(none.empty());
}

TEST_F(FileProcess, ChunkedReads) {
    folder.write("ten", "0123456789");
    struct Case {
        long chunk;
        const char* expected;
    };
    // Chunk 4 ends on a short chunk of 2 bytes (4 + 4 + 2), chunk 1 loops ten times and chunk 10
    // fits exactly. The last case asks for a tebibyte per chunk, which works only if memory is not
    // reserved by chunk size alone.
    for (Case c :
         {Case{4, "0123456789"}, Case{1, "0123456789"}, Case{10, "0123456789"}, Case{1L << 40, "0123456789"}}) {
        auto data = ToolFileProcess::ReadFileByFileStream(folder.str("ten"), c.chunk);
        EXPECT_EQ(std::string(data.begin(), data.end()), c.expected) << c.chunk;
    }
    // Reading a missing file returns no bytes and leaves an empty file behind, so the result alone
    // does not tell a missing file from an empty one.
    auto none = ToolFileProcess::ReadFileByFileStream(folder.str("missing"), 4);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(fs::exists(folder.str("missing")));
    EXPECT_EQ(fs::file_size(folder.str("missing")), 0u);

    // A chunk of 0 could make no progress, so it is rejected as a bad argument. The next case
    // cannot even create the file, since its parent folders do not exist, and reports a system
    // error.
    EXPECT_THROW(ToolFileProcess::ReadFileByFileStream(folder.str("ten"), 0), std::invalid_argument);
    EXPECT_THROW(ToolFileProcess::ReadFileByFileStream(folder.str("no/such/dir/f"), 4), std::system_error);
}

TEST_F(FileProcess, WritesReplaceTheWholeContent) {
    folder.write("f", "0123456789");
    // Three bytes over ten: without truncation the file would read "abc3456789".
    ToolFileProcess::WriteFileByFileStream(folder.str("f"), vyrtest::bytes("abc"));
    EXPECT_EQ(vyrtest::readAll(folder.str("f")), "abc");
    EXPECT_TRUE(log.contains(LogLevel::Info, "WriteFileByFileStream==>写入完成：path:" + folder.str("f")));

    ToolFileProcess::WriteFileByFileStream(folder.str("new.txt"), std::string_view("文本"));
    EXPECT_EQ(vyrtest::readAll(folder.str("new.txt")), "文本");

    // Cleared so that the two successful writes above do not count. The failing write must then
    // leave no line at all, in particular no completion message.
    log.clear();
    EXPECT_THROW(ToolFileProcess::WriteFileByFileStream(folder.str("no/dir/f"), std::string_view("x")),
                 std::system_error);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(FileProcess, SaveFileToLocalCreatesTheFolderAndRefusesForeignNames) {
    int completed = 0;
    // Neither folder level exists yet, so the save has to create both.
    const std::string dir = folder.str("photos/2026");
    // The counter is checked right after the call, so the callback must have run before the save
    // returns.
    ToolFileProcess::SaveFileToLocal(vyrtest::bytes("jpg"), dir, "a.jpg", [&] { ++completed; });
    EXPECT_EQ(vyrtest::readAll(dir + "/a.jpg"), "jpg");
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(log.contains(LogLevel::Info, "保存文件到本地：" + dir + "/a.jpg"));

    const auto before = folder.tree();
    // A step to the parent, the parent itself, an empty name and both kinds of slash. The
    // backslash is refused even though Linux allows it in a file name.
    for (const char* name : {"../escape.jpg", "..", "", "a/b.jpg", "a\\b.jpg"}) {
        log.clear();
        ToolFileProcess::SaveFileToLocal(vyrtest::bytes("x"), dir, name, [&] { ++completed; });
        EXPECT_TRUE(log.contains(LogLevel::Error, "保存文件到本地 Error：")) << name;
    }
    // No refused name may leave a file behind or report completion, so the count stays at 1 from
    // the first save.
    EXPECT_EQ(folder.tree(), before);
    EXPECT_EQ(completed, 1);

    // The name itself is acceptable here, but the write fails because a directory has that name.
    // The failure must stay inside the call and must not run the callback.
    fs::create_directory(dir + "/taken");  // a folder where the file should go
    ToolFileProcess::SaveFileToLocal(vyrtest::bytes("x"), dir, "taken", [&] { ++completed; });
    EXPECT_EQ(completed, 1);
}

TEST_F(FileProcess, DeviceFoldersLiveUnderTheSdcardRoot) {
    // While this object lives, paths under /sdcard lead into the test folder, so the device branch
    // can be tested on a desktop.
    engine::ScopedSdcardRoot root(folder.str("card"));
    // A null completion callback is accepted.
    ToolFileProcess::SaveFileToLocal(vyrtest::bytes("jpg"), "/sdcard/DCIM/Vyr", "a.jpg", nullptr);
    EXPECT_EQ(vyrtest::readAll(folder.str("card/DCIM/Vyr/a.jpg")), "jpg");
    ToolFileProcess::WriteFileByFileStream("/sdcard/DCIM/Vyr/b.txt", std::string_view("bb"));
    EXPECT_EQ(vyrtest::readAll(folder.str("card/DCIM/Vyr/b.txt")), "bb");
    auto read = ToolFileProcess::ReadFileByFileStream("/sdcard/DCIM/Vyr/b.txt", 16);
    EXPECT_EQ(std::string(read.begin(), read.end()), "bb");
    std::vector<std::string> listed;
    ToolFileProcess::GetChildsFilesFullNameByType("/sdcard", ".jpg", listed);
    // Listings return the mapped path, not the /sdcard form that was passed in.
    EXPECT_EQ(listed, std::vector<std::string>{folder.str("card/DCIM/Vyr/a.jpg")});
    // Checks that the write went to the mapped folder and not to the real /sdcard of the machine.
    EXPECT_FALSE(fs::exists("/sdcard/DCIM/Vyr/b.txt"));
}

TEST_F(FileProcess, SwitchedOffLogHidesInfoLinesOnly) {
    Tools::Debug::isEnableLog = false;
    // This write would log its completion line if the flag were on.
    ToolFileProcess::WriteFileByFileStream(folder.str("f"), std::string_view("x"));
    // Refused because of the slash. Its error line must appear although the flag is off, which
    // gives the single error counted below.
    ToolFileProcess::SaveFileToLocal(vyrtest::bytes("x"), folder.str("d"), "../x");
    EXPECT_EQ(log.texts(LogLevel::Info), std::vector<std::string>{});
    EXPECT_EQ(log.texts(LogLevel::Error).size(), 1u);
}

// Collects background-read callbacks, with the thread they ran on.
struct AsyncProbe {
    // Guards the fields below, which the reading thread fills while the test thread looks at them.
    std::mutex m;
    std::condition_variable cv;
    std::vector<long> progress;
    // Stays empty until the completion callback runs, so a read that completed with no bytes
    // differs from one that did not complete.
    std::optional<ToolFileProcess::Bytes> complete;
    std::thread::id thread;

    bool waitFor(const std::function<bool()>& pred, double seconds = 20) {
        std::unique_lock lock(m);
        // The predicate runs with the lock held, so it reads the fields directly and must not lock
        // m itself. A false result means the time ran out with the condition still unmet.
        return cv.wait_for(lock, std::chrono::duration<double>(seconds), pred);
    }
};

TEST_F(FileProcess, BackgroundReadReportsEachMebibyteThenEverything) {
    // Two full chunks and a rest of 512 bytes, so three progress calls are expected, each with the
    // running total: 1048576, 2097152, 2097664.
    std::string content(2 * 1048576 + 512, 'x');
    // Marks the first byte of the second chunk. With identical bytes throughout, chunks joined in
    // the wrong order would go unnoticed.
    content[1048576] = 'y';
    folder.write("big", content);
    AsyncProbe p;
    ToolFileProcess::ReadFileByFileStreamAsync(
        folder.str("big"),
        [&](ToolFileProcess::Bytes b) {
            std::lock_guard lock(p.m);
            p.complete = std::move(b);
            p.thread = std::this_thread::get_id();
            p.cv.notify_all();
        },
        [&](long n) {
            std::lock_guard lock(p.m);
            p.progress.push_back(n);
        });
    ASSERT_TRUE(p.waitFor([&] { return p.complete.has_value(); }));
    // All totals must be in place by the time completion is seen, so progress calls come before
    // the completion call.
    EXPECT_EQ(p.progress, (std::vector<long>{1048576, 2 * 1048576, 2 * 1048576 + 512}));
    EXPECT_EQ(std::string(p.complete->begin(), p.complete->end()), content);
    EXPECT_NE(p.thread, std::this_thread::get_id());
}

TEST_F(FileProcess, CancelledBackgroundReadCallsNothingMore) {
    // Five chunks, which leaves room to cancel after the first one.
    folder.write("big", std::string(5 * 1048576, 'z'));
    AsyncProbe p;
    // The reading thread holds the callbacks until it ends: once this reads
    // as expired, nothing can be called any more.
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> reader = alive;
    auto token = ToolFileProcess::ReadFileByFileStreamAsync(
        folder.str("big"),
        [&, alive](ToolFileProcess::Bytes b) {
            std::lock_guard lock(p.m);
            p.complete = std::move(b);
        },
        [&, alive](long n) {
            std::lock_guard lock(p.m);
            p.progress.push_back(n);
            p.cv.notify_all();
        });
    // Drops the test's own reference, so only the copies captured by the two callbacks keep the
    // int alive.
    alive.reset();
    // Waits for the first chunk, so that the cancel hits a read that is already running.
    ASSERT_TRUE(p.waitFor([&] { return !p.progress.empty(); }));
    token.cancel();
    // Counted after the cancel. If one chunk was reported by then, one more may still arrive,
    // which allows 2 at most.
    size_t seen;
    {
        std::lock_guard lock(p.m);
        seen = p.progress.size();
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);  // watchdog
    while (!reader.expired() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(reader.expired()) << "the cancelled read never ended";
    std::lock_guard lock(p.m);
    EXPECT_LE(p.progress.size(), seen + 1);  // at most the chunk in flight
    EXPECT_LT(p.progress.size(), 5u) << "read to the end after the cancel";
    EXPECT_FALSE(p.complete.has_value());
}

TEST_F(FileProcess, BackgroundReadFailureIsLogged) {
    AsyncProbe p;
    // The folder does not exist, so the open fails on the reading thread. The caller gets no
    // exception and no completion, which leaves the log line as the sign of failure.
    ToolFileProcess::ReadFileByFileStreamAsync(
        folder.str("no/dir/f"),
        [&](ToolFileProcess::Bytes) {
            std::lock_guard lock(p.m);
            p.complete.emplace();
        },
        nullptr);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // No callback fires on failure, so there is nothing to wait on and the log is polled instead.
    while (!log.contains(LogLevel::Error, "ReadFileByFileStreamAsync==>") &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(log.contains(LogLevel::Error, "ReadFileByFileStreamAsync==>"));
    std::lock_guard lock(p.m);
    EXPECT_FALSE(p.complete.has_value());
}

// The Java side of the media scanner: records the calls it gets.
struct ScannerSide : engine::java::JavaBackend {
    struct Plain : engine::java::JavaObject {
        using JavaObject::JavaObject;
        // These objects serve only as named arguments and results, so a method call on one is
        // treated as an error.
        engine::java::Value invoke(const std::string& m, const engine::java::Args& a) override { noSuchMethod(m, a); }
    };
    struct Scanner : engine::java::JavaClassImpl {
        // Calls are recorded in the backend, not here, because each class lookup creates a new
        // Scanner.
        ScannerSide& side;
        explicit Scanner(ScannerSide& s) : side(s) {}
        engine::java::Value staticField(const std::string& name) override {
            throw engine::java::JavaError("NoSuchFieldError: " + name);
        }
        engine::java::Value callStatic(const std::string& method, const engine::java::Args& args) override {
            side.calls.push_back(method + describe(args));
            return {};
        }
        engine::java::JavaRef construct(const engine::java::Args& args) override {
            // "<init>" is the JVM's own name for a constructor, which keeps it distinct from
            // static methods in the record.
            side.calls.push_back("<init>" + describe(args));
            return std::make_shared<Plain>("android.media.MediaScannerConnection");
        }
    };
    // Turns arguments into text for comparison: string arrays show their contents, anything else
    // its type name. An activity, one path and two nulls give "(com.vyr.lumoraspace.MainActivity,
    // [/sdcard/a.mp4], null, null)".
    static std::string describe(const engine::java::Args& args) {
        std::string out = "(";
        for (size_t i = 0; i < args.size(); ++i) {
            if (i) out += ", ";
            if (auto* paths = std::get_if<engine::java::StringArray>(&args[i])) {
                out += "[";
                for (auto& p : *paths) out += p;
                out += "]";
            } else {
                out += engine::java::typeName(args[i]);
            }
        }
        return out + ")";
    }

    std::vector<std::string> calls;
    engine::java::JavaRef activity = std::make_shared<Plain>("com.vyr.lumoraspace.MainActivity");
    std::string name() const override { return "scanner"; }
    std::shared_ptr<engine::java::JavaClassImpl> findClass(const std::string& path) override {
        // The scanner is the one class this backend knows; a lookup of any other returns null.
        return path == "android.media.MediaScannerConnection" ? std::make_shared<Scanner>(*this) : nullptr;
    }
    engine::java::JavaRef currentActivity() override { return activity; }
};

TEST_F(FileProcess, RefreshDcimHandsTheFileToTheMediaScanner) {
    auto side = std::make_shared<ScannerSide>();
    engine::java::ScopedJavaBackend backend(side);
    ToolFileProcess::RefreshDCIM("/home/u/VyrVideos/a.mp4");  // desktop: no gallery
    EXPECT_TRUE(log.contains(LogLevel::Info, "安卓端刷新相册：/home/u/VyrVideos/a.mp4"));
    EXPECT_TRUE(side->calls.empty());

    // The same backend stays installed and only the reported platform changes, so the calls
    // recorded below come from the Android branch.
    engine::ScopedRuntime android(engine::RuntimePlatform::Android);
    ToolFileProcess::RefreshDCIM("/sdcard/Movies/VyrVideos/a.mp4");
    EXPECT_EQ(side->calls,
              (std::vector<std::string>{
                  "<init>(com.vyr.lumoraspace.MainActivity, null)",
                  "scanFile(com.vyr.lumoraspace.MainActivity, [/sdcard/Movies/VyrVideos/a.mp4], null, null)"}));
}

TEST_F(FileProcess, RefreshDcimFailureReachesTheCaller) {
    engine::ScopedRuntime android(engine::RuntimePlatform::Android);
    // Android with no Java backend: the error must come out of the call and not be turned into a
    // log line.
    engine::java::ScopedJavaBackend none(nullptr);
    EXPECT_THROW(ToolFileProcess::RefreshDCIM("/sdcard/x.mp4"), engine::java::JavaError);
}

}  // namespace
