// The resumable downloader against a loopback server with Range support, and
// against servers that get Range wrong: every case ends with the remote file
// byte for byte, or with an error and a local file that is still a prefix of
// it (never a corrupted file reported as saved).
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/FramePump.h"
#include "support/ChildProcess.h"
#include "support/EngineFixture.h"
#include "tools/FileDownloader.h"

namespace fs = std::filesystem;

namespace {

// Drives FileDownloader through engine ticks against a Python server running as a child process,
// then compares the local file, the log and the requests the server printed. Every byte of the
// served file follows from its position, so any partial file can be checked without a reference
// copy. The tests go from well-behaved transfers to stopping and restarting, then a table of
// servers that mishandle Range, and last a download whose process is killed. That last test starts
// this same binary again as the downloading child.
struct ServerOptions {
    long size = 0;
    bool noLength = false;
    int chunkDelayMs = 0;
    std::string mode;
    long cutAt = 0;
};

// tests/tools_download/range_server.py as a child; it prints its port, then
// "<METHOD> <Range or ->" for every request.
class RangeServer {
public:
    explicit RangeServer(ServerOptions o)
        : child_(vyrtest::ChildProcess::pythonScript("tools_download/range_server.py", args(o))),
          port_(vyrtest::readPortLine(child_)) {}
    explicit RangeServer(long size, bool noLength = false, int chunkDelayMs = 0)
        : RangeServer(ServerOptions{size, noLength, chunkDelayMs, "", 0}) {}
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/big.bin"; }
    // Takes the lines printed so far. The kill test calls it once just to discard the requests of
    // the first process.
    std::vector<std::string> requests() { return child_.drainLines(); }

private:
    static std::vector<std::string> args(const ServerOptions& o) {
        std::vector<std::string> a{"--size", std::to_string(o.size), "--chunk-delay-ms",
                                   std::to_string(o.chunkDelayMs)};
        if (o.noLength) a.push_back("--no-length");
        // The cut position is passed only together with a mode; without one the server gets
        // neither flag.
        if (!o.mode.empty()) a.insert(a.end(), {"--mode", o.mode, "--cut-at", std::to_string(o.cutAt)});
        return a;
    }
    // Must stay declared before port_: members are initialised in declaration order, and the port
    // is read from this child's output.
    vyrtest::ChildProcess child_;
    int port_;
};

std::vector<char> readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. A missing file
    // reads as empty.
    return std::vector<char>((std::istreambuf_iterator<char>(in)), {});
}

// The first n bytes of the served file (byte i is i % 251).
bool isPrefix(const std::vector<char>& data, long size) {
    // A file longer than the served one cannot be a prefix, even if its first bytes match.
    if (long(data.size()) > size) return false;
    // The period of 251 is not a power of two, so data shifted by a round block size shows up:
    // byte 256 must be 5, not 0.
    for (size_t i = 0; i < data.size(); ++i)
        if (static_cast<unsigned char>(data[i]) != i % 251) return false;
    return true;
}

bool expectedContent(const fs::path& p, long size) {
    std::vector<char> data = readAll(p);
    return long(data.size()) == size && isPrefix(data, size);
}

void writePrefix(const fs::path& p, long n) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    // Uses the same formula as isPrefix, so the local bytes are a valid start of the served file.
    for (long i = 0; i < n; ++i) out.put(char(i % 251));
}

// The process id keeps test processes that run at the same time out of each other's folder.
fs::path tempDir() { return fs::temp_directory_path() / ("vyr-dl-" + std::to_string(getpid())); }

class FileDownloaderTest : public vyrtest::EngineTest {
protected:
    fs::path dir = tempDir();
    fs::path file = dir / "big.bin";
    FileDownloader* downloader = engine.createObject("Downloader")->addComponent<FileDownloader>();
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    // True means only that the downloader stopped within 30 seconds, whether it succeeded or
    // failed. Tests therefore also check the file and the log.
    bool finish() {
        return tickUntilReal([&] { return !downloader->isDownloading(); }, 30);
    }
    // The line with the saved path is how the downloader reports success, so its absence is
    // checked in the failure cases.
    bool saved() const { return log.contains("FileDownloader==>保存路径：" + file.string()); }
};

TEST_F(FileDownloaderTest, MissingFileDownloadsWholeFromOffsetZero) {
    RangeServer server(300'000);
    // A segment size far above the file size keeps the download to a single segment, and so to one
    // HEAD and one GET.
    downloader->StartDownload(server.url(), file.string(), 1'000'000'000);
    ASSERT_TRUE(finish());
    EXPECT_TRUE(expectedContent(file, 300'000));
    EXPECT_EQ(server.requests(), (std::vector<std::string>{"HEAD -", "GET bytes=0-"}));
    EXPECT_TRUE(saved());
}

TEST_F(FileDownloaderTest, SegmentsRestartWithAHeadEachAndResumeFromTheFileLength) {
    // The delay between chunks slows the transfer, so that the size check can end a segment before
    // the whole file has arrived.
    RangeServer server(2'500'000, false, /*chunkDelayMs=*/4);
    downloader->StartDownload(server.url(), file.string(), 1'000'000);
    ASSERT_TRUE(finish());
    EXPECT_TRUE(expectedContent(file, 2'500'000));
    std::vector<std::string> reqs = server.requests();
    // 2.5 MB in segments of at least 1 MB is expected to take three rounds of HEAD and GET,
    // starting at 0, at 1,000,000 or more, and at 2,000,000 or more. It also makes the index 3
    // used below valid.
    ASSERT_GE(reqs.size(), 6u);
    long previous = -1;
    for (size_t i = 0; i < reqs.size(); i += 2) {
        EXPECT_EQ(reqs[i], "HEAD -");
        ASSERT_EQ(reqs[i + 1].rfind("GET bytes=", 0), 0u) << reqs[i + 1];
        // "GET bytes=" is ten characters long, and stol stops at the dash that follows the number.
        long offset = std::stol(reqs[i + 1].substr(10));
        // Starting from -1 lets the first offset of 0 pass. After that each segment must begin
        // further on, or bytes would be fetched twice.
        EXPECT_GT(offset, previous);
        previous = offset;
    }
    EXPECT_EQ(std::stol(reqs[1].substr(10)), 0);
    EXPECT_GE(std::stol(reqs[3].substr(10)), 1'000'000) << "each segment holds at least the segment size";
    EXPECT_TRUE(log.contains("开始分段下载\n当前下载量 ："));
    // The last poll of the last segment counts the bytes already on disk.
    EXPECT_GT(downloader->downloadProgress, 0.5);
    EXPECT_LE(downloader->downloadProgress, 1.0);
    EXPECT_TRUE(saved());
}

TEST_F(FileDownloaderTest, CompleteLocalFileSendsNoGet) {
    RangeServer server(1000);
    writePrefix(file, 1000);
    downloader->StartDownload(server.url(), file.string(), 1'000'000'000);
    ASSERT_TRUE(finish());
    // The HEAD already shows that the local length equals the remote one, so no GET is sent, yet
    // the file is still reported as saved.
    EXPECT_EQ(server.requests(), (std::vector<std::string>{"HEAD -"}));
    EXPECT_TRUE(saved());
    EXPECT_TRUE(expectedContent(file, 1000));
}

TEST_F(FileDownloaderTest, HeadWithoutLengthEndsWithoutDownloading) {
    // Without a length there is nothing to compare the local file with, so the run ends with an
    // error before a file is created.
    RangeServer server(1000, /*noLength=*/true);
    downloader->StartDownload(server.url(), file.string(), 1'000'000'000);
    ASSERT_TRUE(finish());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "FileDownloader==>"));
}

TEST_F(FileDownloaderTest, UnreachableServerLogsTheHeadFailure) {
    downloader->StartDownload("http://127.0.0.1:9/x.bin", file.string(), 1'000'000'000);
    ASSERT_TRUE(finish());
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "FileDownloader==>"));
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(FileDownloaderTest, DisablingStopsAndEnablingDoesNotResume) {
    RangeServer server(5'000'000, false, /*chunkDelayMs=*/4);
    downloader->StartDownload(server.url(), file.string(), 1'000'000'000);
    // Waits until some bytes are on disk, so that disabling interrupts a transfer that is really
    // under way.
    ASSERT_TRUE(tickUntilReal([&] { return fs::exists(file) && fs::file_size(file) > 0; }, 20));
    downloader->setEnabled(false);
    EXPECT_TRUE(log.contains("FileDownloader==>停止下载文件：" + server.url()));
    EXPECT_FALSE(downloader->isDownloading());
    downloader->setEnabled(true);
    // Gives a wrongly resumed download a few frames to show itself.
    frames(5);
    EXPECT_FALSE(downloader->isDownloading());
    EXPECT_LT(fs::file_size(file), 5'000'000u);
    // A new start resumes from the partial file, once the stopped transfer
    // has written its last bytes.
    downloader->StartDownload(server.url(), file.string(), 1'000'000'000);
    ASSERT_TRUE(finish());
    EXPECT_TRUE(expectedContent(file, 5'000'000));
    EXPECT_TRUE(saved());
}

// Servers that get Range wrong, with what was on disk before.
struct HostileCase {
    // Becomes part of the test's name, where gtest allows only letters, digits and underscores.
    const char* name;
    const char* mode;
    long cutAt;
    long localBytes;      // a valid prefix on disk before (-1: no file)
    long localGarbage;    // or this many bytes that are not (0: none)
    bool saved;           // the first run ends with the whole file
    bool secondRunSaves;  // else a second start completes it
    const char* logged;   // a fragment of the line that says what happened
};

class HostileServerTest : public FileDownloaderTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileServerTest, EndsWithTheWholeFileOrAnErrorAndAPrefix) {
    const HostileCase& c = GetParam();
    constexpr long kSize = 300'000;
    RangeServer server(ServerOptions{kSize, false, 0, c.mode, c.cutAt});
    // Zero would create an empty file, which is why -1 stands for no file.
    if (c.localBytes >= 0) writePrefix(file, c.localBytes);
    if (c.localGarbage > 0) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << std::string(size_t(c.localGarbage), 'g');
    }
    downloader->StartDownload(server.url(), file.string(), 1'000'000'000);
    ASSERT_TRUE(finish());
    EXPECT_TRUE(log.contains(c.logged)) << "expected a line with: " << c.logged;
    // These cases must recover within one run, so the checks for a failed run below do not apply.
    if (c.saved) {
        EXPECT_TRUE(expectedContent(file, kSize));
        EXPECT_TRUE(saved());
        return;
    }
    EXPECT_FALSE(saved()) << "reported as saved";
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "FileDownloader==>"));
    // A failed run may leave no file or a shorter one, but each byte present must be right, or a
    // later resume would build on bad data.
    EXPECT_TRUE(!fs::exists(file) || isPrefix(readAll(file), kSize)) << "the partial file is corrupted";
    // A failed run may add to a valid partial file but must not shorten it.
    if (c.localBytes > 0) EXPECT_GE(fs::file_size(file), size_t(c.localBytes)) << "the good bytes were lost";
    if (!c.secondRunSaves) return;
    // The server stays the same. In the cut-once rows it must now serve the rest, and the
    // downloader has to go on from the partial file.
    downloader->StartDownload(server.url(), file.string(), 1'000'000'000);
    ASSERT_TRUE(finish());
    EXPECT_TRUE(expectedContent(file, kSize));
    EXPECT_TRUE(saved());
}

// WrongStart206 asks for bytes from 100,000 and is answered from 99,000: appending that would
// repeat 1,000 bytes, so the answer must be refused. LongerLocalFile has 400,000 bytes against
// 300,000 on the server, so it cannot be a partial copy and is fetched anew. The cut rows stop
// before the body, midway, and one byte before the end, which is the easiest to mistake for a
// finished file.
INSTANTIATE_TEST_SUITE_P(
    Servers, HostileServerTest,
    ::testing::Values(
        HostileCase{"IgnoresRange", "ignore-range", 0, 100'000, 0, true, false, "服务器不支持断点续传，重新下载："},
        HostileCase{"IgnoresRangeFromZero", "ignore-range", 0, -1, 0, true, false, "保存路径："},
        HostileCase{"WrongStart206", "wrong-start", 0, 100'000, 0, false, false, "不接续本地文件（206 bytes 99000-"},
        HostileCase{"Unsatisfiable416", "unsatisfiable", 0, 100'000, 0, false, false, "FileDownloader==>HTTP/1.1 416"},
        HostileCase{"ShortBody", "short-body", 0, 100'000, 0, false, false, "FileDownloader==>"},
        HostileCase{"LongerLocalFile", "", 0, -1, 400'000, true, false, "本地文件比服务器上的文件大，重新下载："},
        HostileCase{"CutBeforeTheBody", "cut-once", 0, -1, 0, false, true, "FileDownloader==>"},
        HostileCase{"CutMidway", "cut-once", 150'000, 50'000, 0, false, true, "FileDownloader==>"},
        HostileCase{"CutOneByteShort", "cut-once", 299'999, -1, 0, false, true, "FileDownloader==>"},
        HostileCase{"OtherTotal", "other-total", 0, 100'000, 0, false, false, "文件大小不对：300007，应为 300000"},
        HostileCase{"MoreThanAnnounced", "extra-bytes", 0, 100'000, 0, false, false,
                    "文件大小不对：305000，应为 300000"}),
    [](const auto& info) { return std::string(info.param.name); });

// The process that downloads is killed mid-transfer; the next run resumes from
// what reached the disk. The test binary is its own child: with
// --vyr-download-child URL PATH it downloads before any test runs and exits.
class DownloadChild : public ::testing::Environment {
public:
    DownloadChild(std::string url, std::string path) : url_(std::move(url)), path_(std::move(path)) {}
    // gtest runs this before the first test, so in the child the download takes the place of the
    // tests.
    void SetUp() override {
        {
            engine::LogCapture quiet;
            engine::ManualClock clock;
            engine::Engine e(clock);
            engine::FramePump pump(e);
            auto* d = e.createObject("Downloader")->addComponent<FileDownloader>();
            d->StartDownload(url_, path_, 1'000'000'000);
            // At least a millisecond per round, so the loop can last a minute or more, yet it
            // still ends by itself if nobody kills the child.
            for (int i = 0; i < 60'000 && d->isDownloading(); ++i) {
                pump.tick(1.0 / 60.0);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        // Leaves at once, without running the selected test or static destructors. The inner scope
        // has already destroyed the pump, the engine and the clock, in that order.
        std::_Exit(0);
    }

private:
    std::string url_, path_;
};

// Runs during static initialisation, before main, because the environment must be registered
// before the tests start. argv is not available here, so the arguments are read from /proc, where
// each ends in a zero byte.
const bool kChildRegistered = [] {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> argv;
    for (std::string arg; std::getline(in, arg, '\0');) argv.push_back(arg);
    // The bound makes sure both the URL and the path follow the flag. gtest takes ownership of the
    // environment created here.
    for (size_t i = 0; i + 2 < argv.size(); ++i)
        if (argv[i] == "--vyr-download-child") {
            ::testing::AddGlobalTestEnvironment(new DownloadChild(argv[i + 1], argv[i + 2]));
            return true;
        }
    return false;
}();

TEST_F(FileDownloaderTest, AKilledDownloadResumesFromWhatReachedTheDisk) {
    constexpr long kSize = 3'000'000;
    RangeServer server(kSize, false, /*chunkDelayMs=*/10);
    {
        // The filter selects one test because gtest sets up environments only when there is a test
        // to run. That test does not start in the child, as SetUp exits first.
        vyrtest::ChildProcess child({fs::read_symlink("/proc/self/exe").string(),
                                     "--gtest_filter=FileDownloaderTest.HeadWithoutLengthEndsWithoutDownloading",
                                     "--vyr-download-child", server.url(), file.string()});
        ASSERT_TRUE(child.running());
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        auto size = [&] {
            std::error_code ec;
            // The child may not have created the file yet. The error_code form avoids an
            // exception, and an error counts as size 0.
            auto n = fs::file_size(file, ec);
            return ec ? 0 : n;
        };
        while (size() < 500'000 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_GE(size(), 500'000u) << "the child did not download";
        ::kill(child.pid(), SIGKILL);
    }
    std::vector<char> partial = readAll(file);
    // Had the child finished, there would be nothing left to resume and the test would prove
    // nothing.
    ASSERT_LT(long(partial.size()), kSize) << "finished before it was killed";
    EXPECT_TRUE(isPrefix(partial, kSize)) << "the killed download left a corrupted file";
    // Discards the lines the killed child caused, so the final comparison sees just the requests
    // of the second run.
    server.requests();
    downloader->StartDownload(server.url(), file.string(), 1'000'000'000);
    ASSERT_TRUE(finish());
    EXPECT_TRUE(expectedContent(file, kSize));
    EXPECT_TRUE(saved());
    // The GET must start exactly at the length left on disk. Starting at 0 would also produce the
    // right file, but would not be a resume.
    EXPECT_EQ(server.requests(),
              (std::vector<std::string>{"HEAD -", "GET bytes=" + std::to_string(partial.size()) + "-"}));
}

}  // namespace
