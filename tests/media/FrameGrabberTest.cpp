// The frame grabber on clips made by ffmpeg, and on input that must fail
// cleanly and in bounded time.
#include <algorithm>
#include <fstream>
#include <random>

#include "MediaFixtures.h"
#include "engine/media/FrameGrabber.h"
#include "engine/media/Thumbnail.h"

using engine::media::FrameGrabber;
using engine::media::GrabLimits;

namespace mediatest {

// Opens clips with FrameGrabber, checks their size, rate and length, and takes scaled RGBA
// pictures; then does the same with files that are damaged, cut short or hold no picture. The
// tests share one set of clips from Clips::get(), and write() and head() make the damaged files,
// placed in the clips' own folder. The last test hands makeThumbnail to the engine's workers and
// ticks until all the results are in.
class FrameGrabberTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(clips.ok); }
    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = (clips.dir / name).string();
        // The unnamed stream closes at the end of the statement, so the bytes are on disk before a
        // grabber opens the path. Binary mode keeps them unchanged.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string head(const std::string& path, double fraction) {
        std::ifstream in(path, std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), {});
        // The length is rounded down: a fraction of 0.4 keeps the first 400 of 1000 bytes.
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
    // 150 frames at 25 a second give 6, the same whole seconds that the thumbnail test accepts for
    // this clip.
    EXPECT_EQ(int(g.frameCount() / g.frameRate()), 6);
    // The source is 16:9 and the request 2:1; the result must have exactly the size asked for, not
    // one fitted to the source's shape.
    auto img = g.grabFrame(600, 300, 1);
    ASSERT_TRUE(img) << g.error();
    EXPECT_EQ(img->width, 600);
    EXPECT_EQ(img->height, 300);
    // Rows are packed without padding: 600 * 300 * 4 = 720000 bytes.
    EXPECT_EQ(img->rgba.size(), 600u * 300 * 4);

    FrameGrabber red;
    ASSERT_TRUE(red.open(clips.shortClip)) << red.error();
    auto first = red.grabFrame(600, 300);
    ASSERT_TRUE(first);
    // The centre pixel, with loose limits, because video coding and colour conversion shift a pure
    // red a little.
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
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::string noise(200000, '\0');
    for (auto& c : noise) c = char(rng());
    // ffmpeg writes the index last unless told otherwise: cutting it off leaves no index.
    std::string indexLast = (clips.dir / "index-last.mp4").string();
    ASSERT_TRUE(run("ffmpeg -nostdin -y -loglevel error -f lavfi -i testsrc2=s=160x90:r=25:d=2 -c:v libx264 " +
                    indexLast));
    std::string audioOnly = (clips.dir / "audio.m4a").string();
    ASSERT_TRUE(run("ffmpeg -nostdin -y -loglevel error -f lavfi -i sine=d=1 -c:a aac " + audioOnly));
    // The last case puts the name of FFmpeg's concat protocol before a clip that opens well by
    // itself, so only the prefix can be the cause of its failure.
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
        // A file may fail at opening or only at the grab. Either will do, as long as no picture
        // comes out and error() has a reason.
        auto img = opened ? g.grabFrame(60, 30) : std::nullopt;
        EXPECT_FALSE(img) << c.name;
        EXPECT_FALSE(g.error().empty()) << c.name;
    }
}

TEST_F(FrameGrabberTest, TruncatedStreamGivesWhatItHas) {
    std::string cut = write("cut-faststart.mp4", head(clips.longClip, 0.4));
    FrameGrabber g;
    ASSERT_TRUE(g.open(cut)) << g.error();  // the index is up front, the data is short
    // Frame 10000 lies beyond even the full clip's 150, so the grab runs into the missing data and
    // must still return a picture.
    auto img = g.grabFrame(60, 30, 10000);
    ASSERT_TRUE(img) << g.error();
    EXPECT_EQ(img->width, 60);
}

// FIFOs, endless streams, huge declared sizes and streams without pictures
// are refused in bounded time and memory: tests/media_hostile.

}  // namespace mediatest

namespace mediatest {

class ThumbnailJobTest : public vyrtest::EngineTest {};

TEST_F(ThumbnailJobTest, RunsOnWorkersAndCompletesOnTheMainThread) {
    const Clips& clips = Clips::get();
    ASSERT_TRUE(clips.ok);
    std::vector<std::string> paths = {clips.longClip, clips.notMedia, clips.shortClip};
    std::vector<engine::AsyncOp<engine::media::Thumbnail>> ops;
    // Each job captures its own copy of the path, as it runs on another thread. All three are
    // started before the first wait.
    for (const std::string& path : paths)
        ops.push_back(engine.workers().run(engine.mainThread(),
                                           [path] { return engine::media::makeThumbnail(path, 600, 300); }));
    ASSERT_TRUE(tickUntilReal([&] { return std::all_of(ops.begin(), ops.end(), [](auto& op) { return op.ready(); }); },
                              30));
    int pictures = 0, failures = 0;
    for (auto& op : ops) {
        engine::media::Thumbnail& t = op.value();
        if (t.picture) {
            ++pictures;
            EXPECT_EQ(t.picture->width, 600);
            EXPECT_EQ(t.picture->height, 300);
            // The loop does not know which clip it has, so it accepts the length of either good
            // one.
            EXPECT_TRUE(t.seconds == 6 || t.seconds == 1) << t.seconds;
        } else {
            // A file that is not media still completes its operation; the failure comes as text
            // inside the value.
            ++failures;
            EXPECT_FALSE(t.error.empty());
        }
    }
    EXPECT_EQ(pictures, 2);
    EXPECT_EQ(failures, 1);
}

}  // namespace mediatest
