// The frame grabber on clips made by ffmpeg, and on input that must fail
// cleanly and in bounded time.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "MediaFixtures.h"
#include "engine/media/FrameGrabber.h"
#include "engine/media/Thumbnail.h"

extern char** environ;

using engine::media::FrameGrabber;
using engine::media::GrabLimits;

namespace mediatest {

class FrameGrabberTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(clips.ok); }
    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = (clips.dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string head(const std::string& path, double fraction) {
        std::ifstream in(path, std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), {});
        return all.substr(0, size_t(all.size() * fraction));
    }
    const Clips& clips = Clips::get();
};

TEST_F(FrameGrabberTest, ReadsTimingAndGrabsAScaledPicture) {
    FrameGrabber g;
    ASSERT_TRUE(g.open(clips.longClip)) << g.error();
    EXPECT_EQ(g.width(), 160);
    EXPECT_EQ(g.height(), 90);
    EXPECT_DOUBLE_EQ(g.frameRate(), 25.0);
    EXPECT_EQ(g.frameCount(), 150);
    EXPECT_NEAR(g.duration(), 6.0, 0.05);
    EXPECT_EQ(int(g.frameCount() / g.frameRate()), 6);
    auto img = g.grabFrame(600, 300, 1);
    ASSERT_TRUE(img) << g.error();
    EXPECT_EQ(img->width, 600);
    EXPECT_EQ(img->height, 300);
    EXPECT_EQ(img->rgba.size(), 600u * 300 * 4);

    FrameGrabber red;
    ASSERT_TRUE(red.open(clips.shortClip)) << red.error();
    auto first = red.grabFrame(600, 300);
    ASSERT_TRUE(first);
    const uint8_t* px = first->pixel(300, 150);
    EXPECT_GT(px[0], 200);
    EXPECT_LT(px[1], 60);
    EXPECT_EQ(px[3], 255);
    // Past the last frame: the last picture, not a failure.
    auto beyond = red.grabFrame(32, 16, 10000);
    ASSERT_TRUE(beyond) << red.error();
    EXPECT_EQ(beyond->width, 32);
}

TEST_F(FrameGrabberTest, BadFilesFailWithAReason) {
    std::mt19937 rng(7);
    std::string noise(200000, '\0');
    for (auto& c : noise) c = char(rng());
    // ffmpeg writes the index last unless told otherwise: cutting it off leaves no index.
    std::string indexLast = (clips.dir / "index-last.mp4").string();
    ASSERT_TRUE(run("ffmpeg -nostdin -y -loglevel error -f lavfi -i testsrc2=s=160x90:r=25:d=2 -c:v libx264 " + indexLast));
    std::string audioOnly = (clips.dir / "audio.m4a").string();
    ASSERT_TRUE(run("ffmpeg -nostdin -y -loglevel error -f lavfi -i sine=d=1 -c:a aac " + audioOnly));
    struct Case {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing", clips.missing},
        {"text", clips.notMedia},
        {"noise", write("noise.mp4", noise)},
        {"empty", write("empty.mp4", "")},
        {"cut before the index", write("cut.mp4", head(indexLast, 0.5))},
        {"audio only", audioOnly},
        {"protocol name", "concat:" + clips.longClip},
    };
    for (const Case& c : cases) {
        FrameGrabber g;
        bool opened = g.open(c.path);
        auto img = opened ? g.grabFrame(60, 30) : std::nullopt;
        EXPECT_FALSE(img) << c.name;
        EXPECT_FALSE(g.error().empty()) << c.name;
    }
}

TEST_F(FrameGrabberTest, TruncatedStreamGivesWhatItHas) {
    std::string cut = write("cut-faststart.mp4", head(clips.longClip, 0.4));
    FrameGrabber g;
    ASSERT_TRUE(g.open(cut)) << g.error();  // the index is up front, the data is short
    auto img = g.grabFrame(60, 30, 10000);
    ASSERT_TRUE(img) << g.error();
    EXPECT_EQ(img->width, 60);
}

TEST_F(FrameGrabberTest, EndlessInputStopsAtTheDeadline) {
    std::string fifo = (clips.dir / "endless.ts").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A live stream that never ends, written at its real rate.
    std::vector<std::string> args = {"ffmpeg", "-nostdin", "-loglevel", "quiet", "-y", "-re", "-f", "lavfi", "-i",
                                     "testsrc2=s=160x90:r=25", "-c:v", "mpeg2video", "-f", "mpegts", fifo};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ), 0);

    GrabLimits limits;
    limits.deadlineSeconds = 1.0;
    FrameGrabber g;
    auto start = std::chrono::steady_clock::now();
    bool opened = g.open(fifo, limits);
    auto img = opened ? g.grabFrame(60, 30, 1'000'000) : std::nullopt;
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    std::remove(fifo.c_str());

    EXPECT_FALSE(img);
    EXPECT_NE(g.error().find("timed out"), std::string::npos) << g.error();
    EXPECT_LT(took, 8.0) << "two one-second deadlines, not an endless read";
}

// A live stream that sends its tables but no picture: the deadline cuts the
// stream analysis short, and what FFmpeg had by then (a video stream of no
// size yet) must read as the time-out it is.
TEST_F(FrameGrabberTest, StreamWithoutPicturesTimesOutInTheAnalysis) {
    std::string ts = (clips.dir / "tables.ts").string();
    ASSERT_TRUE(run("ffmpeg -nostdin -y -loglevel error -f lavfi -i testsrc2=s=160x90:r=25:d=1 -c:v mpeg2video -f mpegts " +
                    ts));
    std::string all = head(ts, 1.0);
    ASSERT_EQ(all.size() % 188, 0u);
    // Keep the tables, drop every video packet, pad with null packets so the
    // format is still recognised.
    auto pid = [&](size_t at) { return ((uint8_t(all[at + 1]) & 0x1f) << 8) | uint8_t(all[at + 2]); };
    int videoPid = -1;
    std::string tables;
    for (size_t at = 0; at + 188 <= all.size(); at += 188) {
        int p = pid(at);
        if (p < 0x20 || p == 0x1000) tables += all.substr(at, 188);  // PAT, SDT, PMT
        else if (videoPid < 0) videoPid = p;
    }
    ASSERT_GT(videoPid, 0);
    ASSERT_FALSE(tables.empty());
    std::string null(188, '\xff');
    null[0] = 0x47, null[1] = 0x1f, null[2] = char(0xff), null[3] = 0x10;
    std::string bytes = tables.substr(0, 3 * 188);
    while (bytes.size() < 60 * 188) bytes += null;

    std::string fifo = (clips.dir / "no-pictures.ts").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Our own write end: the tables, then null packets for as long as the
    // grabber reads (a silent pipe would block the read itself).
    int writer = ::open(fifo.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    // Non-blocking, so a full pipe after the grabber stops reading cannot keep
    // the feeder from seeing the stop.
    ::fcntl(writer, F_SETFL, ::fcntl(writer, F_GETFL) | O_NONBLOCK);
    std::atomic<bool> stop{false};
    std::thread feeder([&] {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);  // watchdog
        while (!stop && std::chrono::steady_clock::now() < until) {
            if (::write(writer, null.data(), null.size()) < 0 && errno != EAGAIN) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    GrabLimits limits;
    limits.deadlineSeconds = 0.5;
    FrameGrabber g;
    bool opened = g.open(fifo, limits);
    auto img = opened ? g.grabFrame(60, 30) : std::nullopt;
    stop = true;
    feeder.join();
    ::close(writer);
    std::remove(fifo.c_str());
    EXPECT_FALSE(img);
    EXPECT_NE(g.error().find("timed out"), std::string::npos) << g.error();
}

}  // namespace mediatest

namespace mediatest {

class ThumbnailJobTest : public vyrtest::EngineTest {};

TEST_F(ThumbnailJobTest, RunsOnWorkersAndCompletesOnTheMainThread) {
    const Clips& clips = Clips::get();
    ASSERT_TRUE(clips.ok);
    std::vector<std::string> paths = {clips.longClip, clips.notMedia, clips.shortClip};
    std::vector<engine::AsyncOp<engine::media::Thumbnail>> ops;
    for (const std::string& path : paths)
        ops.push_back(engine.workers().run(engine.mainThread(), [path] { return engine::media::makeThumbnail(path, 600, 300); }));
    ASSERT_TRUE(tickUntilReal([&] { return std::all_of(ops.begin(), ops.end(), [](auto& op) { return op.ready(); }); }, 30));
    int pictures = 0, failures = 0;
    for (auto& op : ops) {
        engine::media::Thumbnail& t = op.value();
        if (t.picture) {
            ++pictures;
            EXPECT_EQ(t.picture->width, 600);
            EXPECT_EQ(t.picture->height, 300);
            EXPECT_TRUE(t.seconds == 6 || t.seconds == 1) << t.seconds;
        } else {
            ++failures;
            EXPECT_FALSE(t.error.empty());
        }
    }
    EXPECT_EQ(pictures, 2);
    EXPECT_EQ(failures, 1);
}

}  // namespace mediatest
