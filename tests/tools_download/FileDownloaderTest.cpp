// The resumable downloader against a loopback server with Range support.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/ChildProcess.h"
#include "support/EngineFixture.h"
#include "tools/FileDownloader.h"

namespace fs = std::filesystem;

namespace {

// tests/tools_download/range_server.py as a child; it prints its port, then
// "<METHOD> <Range or ->" for every request.
class RangeServer {
public:
    explicit RangeServer(long size, bool noLength = false, int chunkDelayMs = 0)
        : child_(vyrtest::ChildProcess::pythonScript("tools_download/range_server.py", args(size, noLength, chunkDelayMs))),
          port_(vyrtest::readPortLine(child_)) {}
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/big.bin"; }
    std::vector<std::string> requests() { return child_.drainLines(); }

private:
    static std::vector<std::string> args(long size, bool noLength, int delay) {
        std::vector<std::string> a{"--size", std::to_string(size), "--chunk-delay-ms", std::to_string(delay)};
        if (noLength) a.push_back("--no-length");
        return a;
    }
    vyrtest::ChildProcess child_;
    int port_;
};

bool expectedContent(const fs::path& p, long size) {
    std::ifstream in(p, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), {});
    if (long(data.size()) != size) return false;
    for (long i = 0; i < size; ++i)
        if (static_cast<unsigned char>(data[i]) != i % 251) return false;
    return true;
}

class FileDownloaderTest : public vyrtest::EngineTest {
protected:
    fs::path dir = fs::temp_directory_path() / ("vyr-dl-" + std::to_string(getpid()));
    fs::path file = dir / "big.bin";
    FileDownloader* downloader = engine.createObject("Downloader")->addComponent<FileDownloader>();
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    bool finish() { return tickUntilReal([&] { return !downloader->isDownloading(); }, 30); }
};

TEST_F(FileDownloaderTest, MissingFileDownloadsWholeFromOffsetZero) {
    RangeServer server(300'000);
    downloader->StartDownload(server.url(), file.string(), 1'000'000'000);
    ASSERT_TRUE(finish());
    EXPECT_TRUE(expectedContent(file, 300'000));
    EXPECT_EQ(server.requests(), (std::vector<std::string>{"HEAD -", "GET bytes=0-"}));
    EXPECT_TRUE(log.contains("FileDownloader==>保存路径：" + file.string()));
}

TEST_F(FileDownloaderTest, SegmentsRestartWithAHeadEachAndResumeFromTheFileLength) {
    RangeServer server(2'500'000, false, /*chunkDelayMs=*/4);
    downloader->StartDownload(server.url(), file.string(), 1'000'000);
    ASSERT_TRUE(finish());
    EXPECT_TRUE(expectedContent(file, 2'500'000));
    std::vector<std::string> reqs = server.requests();
    ASSERT_GE(reqs.size(), 6u);
    long previous = -1;
    for (size_t i = 0; i < reqs.size(); i += 2) {
        EXPECT_EQ(reqs[i], "HEAD -");
        ASSERT_EQ(reqs[i + 1].rfind("GET bytes=", 0), 0u) << reqs[i + 1];
        long offset = std::stol(reqs[i + 1].substr(10));
        EXPECT_GT(offset, previous);
        previous = offset;
    }
    EXPECT_EQ(std::stol(reqs[1].substr(10)), 0);
    EXPECT_GE(std::stol(reqs[3].substr(10)), 1'000'000) << "each segment holds at least the segment size";
    EXPECT_TRUE(log.contains("开始分段下载\n当前下载量 ："));
    // The last poll of the last segment counts the bytes already on disk.
    EXPECT_GT(downloader->downloadProgress, 0.5);
    EXPECT_LE(downloader->downloadProgress, 1.0);
}

TEST_F(FileDownloaderTest, CompleteLocalFileSendsNoGet) {
    RangeServer server(1000);
    {
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < 1200; ++i) out.put(char(i % 251));
    }
    downloader->StartDownload(server.url(), file.string(), 1'000'000'000);
    ASSERT_TRUE(finish());
    EXPECT_EQ(server.requests(), (std::vector<std::string>{"HEAD -"}));
    EXPECT_TRUE(log.contains("FileDownloader==>保存路径："));
    EXPECT_EQ(fs::file_size(file), 1200u);
}

TEST_F(FileDownloaderTest, HeadWithoutLengthEndsWithoutDownloading) {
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
    ASSERT_TRUE(tickUntilReal([&] { return fs::exists(file) && fs::file_size(file) > 0; }, 20));
    downloader->setEnabled(false);
    EXPECT_TRUE(log.contains("FileDownloader==>停止下载文件：" + server.url()));
    EXPECT_FALSE(downloader->isDownloading());
    downloader->setEnabled(true);
    frames(5);
    EXPECT_FALSE(downloader->isDownloading());
    auto partial = fs::file_size(file);
    EXPECT_LT(partial, 5'000'000u);
    // A new start resumes from the partial file.
    downloader->StartDownload(server.url(), file.string(), 1'000'000'000);
    ASSERT_TRUE(finish());
    EXPECT_TRUE(expectedContent(file, 5'000'000));
}

}  // namespace
