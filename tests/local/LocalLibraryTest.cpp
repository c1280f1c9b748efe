// The local library: the folder walk over real folder trees, the scan's
// hand-over to the main thread, the thumbnail queue's rules and pace, and
// thumbnails and durations made from real clips.
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "LocalFixtures.h"
#include "app/VyrSpaceConfig.h"
#include "local/DataLocalVideos.h"
#include "local/LocalVideoWalk.h"

namespace localtest {
namespace {

namespace fs = std::filesystem;

// Gives v.size() for a path that is absent, so a missing path sorts behind those present and fails
// a check that it comes first.
size_t indexOf(const std::vector<std::string>& v, const std::string& s) {
    return size_t(std::find(v.begin(), v.end(), s) - v.begin());
}

TEST(LocalVideoWalk, OwnFilesBeforeSubfoldersAndFolderTreesInOrder) {
    TempDir first, second;
    const std::string a = first.touch("a.mp4"), b = first.touch("b.mp4");
    // None of these four may be listed. The ending is compared with its case, so MP4 in capitals
    // does not count, and in c.mp4.meta the .mp4 is not the last part.
    first.touch("upper.MP4");
    first.touch("c.mp4.meta");
    first.touch("d.meta");
    first.touch("notes.txt");
    const std::string deep = first.touch("sub/deeper/e.mp4"), sub = first.touch("sub/s.mp4");
    const std::string other = first.touch("other/o.mp4");
    const std::string two = second.touch("z.mp4");

    LocalVideoWalkResult r = WalkLocalVideoFolders({first.str(), second.str()}, engine::CancelToken());

    ASSERT_EQ(r.paths.size(), 6u);
    EXPECT_TRUE(r.problems.empty());
    EXPECT_FALSE(r.cancelled);
    // Listing order within a folder is the file system's; the levels are ours.
    for (const std::string& nested : {deep, sub, other}) {
        EXPECT_LT(indexOf(r.paths, a), indexOf(r.paths, nested));
        EXPECT_LT(indexOf(r.paths, b), indexOf(r.paths, nested));
    }
    // The rule holds below the top as well: sub's own file comes before the one in sub/deeper.
    EXPECT_LT(indexOf(r.paths, sub), indexOf(r.paths, deep));
    // The second tree follows only after the whole first one, nested folders included.
    EXPECT_EQ(r.paths.back(), two);
}

TEST(LocalVideoWalk, AMissingFolderCostsOnlyItsOwnFilesAndLinkLoopsEnd) {
    TempDir tree, after;
    const std::string inTree = tree.touch("x/clip.mp4");
    // Followed blindly, this link would list the clip again as x/back-to-top/x/clip.mp4 and so on
    // without end.
    fs::create_directory_symlink(tree.path(), tree.path() / "x" / "back-to-top");
    const std::string later = after.touch("later.mp4");

    // The missing folder comes first, so a walk that gave up at its first error would return
    // nothing.
    LocalVideoWalkResult r = WalkLocalVideoFolders({(tree.path() / "nowhere").string(), tree.str(), after.str()},
                                                   engine::CancelToken());

    EXPECT_EQ(r.paths, (std::vector<std::string>{inTree, later}));
    // Only the missing folder is a problem to report; the link back to the top is passed over
    // silently.
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_NE(r.problems[0].find("nowhere"), std::string::npos);
}

TEST(LocalVideoWalk, ACancelledWalkStopsBeforeTheNextFolder) {
    TempDir tree;
    tree.touch("a.mp4");
    engine::CancelToken cancel;
    cancel.cancel();
    LocalVideoWalkResult r = WalkLocalVideoFolders({tree.str()}, cancel);
    // The flag tells a walk that was stopped from one that found no videos, as both return an
    // empty list.
    EXPECT_TRUE(r.cancelled);
    EXPECT_TRUE(r.paths.empty());
}

// The library in a scene, with its folders from the configuration.
class LibraryTest : public vyrtest::AppTest {
protected:
    // The configuration has its folders before the library is asked for, so they are in place when
    // the scan reads them.
    DataLocalVideos* start(const std::vector<std::string>& folders) {
        auto* config = engine.createObject("VyrSpaceConfig")->addComponent<VyrSpaceConfig>();
        config->vyrVideoLoadPaths = folders;
        DataLocalVideos* library = DataLocalVideos::instance();
        tick();
        return library;
    }
};

TEST_F(LibraryTest, ScanPublishesThePathsOnTheMainThreadThenRaisesTheFlag) {
    TempDir tree;
    const std::string clip = tree.touch("trip/clip.mp4");
    DataLocalVideos* library = start({tree.str()});
    EXPECT_TRUE(log.contains("DataLocalVideos==>"));
    // The flag is the signal that VideosPath is complete, so the paths are read only once it is
    // set.
    ASSERT_TRUE(tickUntilReal([&] { return library->IsLoadComplete; }));
    EXPECT_EQ(library->VideosPath, std::vector<std::string>{clip});
    EXPECT_TRUE(log.contains("DataLocalVideos==》本地视频路径加载完毕！"));
}

TEST_F(LibraryTest, AnUnreadableFolderStillCompletesTheScanWithTheOthers) {
    TempDir tree;
    const std::string clip = tree.touch("clip.mp4");
    DataLocalVideos* library = start({(tree.path() / "missing").string(), tree.str()});
    ASSERT_TRUE(tickUntilReal([&] { return library->IsLoadComplete; }));
    EXPECT_EQ(library->VideosPath, std::vector<std::string>{clip});
    // The missing folder is reported as a warning and the scan still counts as complete.
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "missing"));
}

// Thumbnail jobs replaced by a recorder that the test completes by hand.
class QueueTest : public LibraryTest {
protected:
    struct Job {
        std::string url;
        double startedAt;
        // Kept so that a test can finish the job when it likes, or even twice.
        DataLocalVideos::ThumbnailCallback done;
    };
    std::vector<Job> jobs;
    DataLocalVideos* library = nullptr;

    void SetUp() override {
        library = start({});
        library->thumbnailJob = [this](const std::string& url, DataLocalVideos::ThumbnailCallback done,
                                       VideoPreview::VideoThumbFailedEvent) {
            jobs.push_back({url, engine.time().time(), std::move(done)});
        };
    }
};

TEST_F(QueueTest, PathsQueuedOnceAndJobsStartOneSecondApart) {
    const double t0 = engine.time().time();
    library->AddLoadVideoInfo("/v/a.mp4");
    library->AddLoadVideoInfo("/v/b.mp4");
    library->AddLoadVideoInfo("/v/a.mp4");
    library->AddLoadVideoInfo("/v/c.mp4");
    // The first path starts inside its own call and leaves the queue. Its second request is
    // refused although it no longer waits there, so only b and c remain.
    EXPECT_EQ(library->QueueLoadUrl.size(), 2u);  // a went at once
    // 200 frames are a little over three seconds, enough for starts at 0, 1 and 2 s. No job is
    // finished meanwhile, so the pace follows the clock and not the completions.
    frames(200);
    ASSERT_EQ(jobs.size(), 3u);
    const char* urls[] = {"/v/a.mp4", "/v/b.mp4", "/v/c.mp4"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(jobs[i].url, urls[i]);
        // A start can only fall on a frame, so it may be off by up to one and a half frames of
        // 1/60 s.
        EXPECT_NEAR(jobs[i].startedAt - t0, double(i), 1.5 / 60) << urls[i];
    }
}

TEST_F(QueueTest, ARecordIsKeptOnceAndNotAskedForAgain) {
    library->AddLoadVideoInfo("/v/a.mp4");
    ASSERT_EQ(jobs.size(), 1u);
    // A job that is merely running leaves no record yet.
    EXPECT_FALSE(library->GetVideoInfo("/v/a.mp4"));
    auto first = engine::render::Texture::create(600, 300);
    jobs[0].done(first, 42);
    jobs[0].done(engine::render::Texture::create(600, 300), 7);  // a late duplicate changes nothing
    auto info = library->GetVideoInfo("/v/a.mp4");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->videoPath, "/v/a.mp4");
    EXPECT_EQ(info->videoPreview, first);
    EXPECT_EQ(info->videoSecondTime, 42);

    library->AddLoadVideoInfo("/v/a.mp4");
    EXPECT_TRUE(library->QueueLoadUrl.empty());
    // Two seconds would be ample for a wrongly queued job to start, given one start per second.
    frames(120);
    EXPECT_EQ(jobs.size(), 1u);
}

TEST_F(QueueTest, LoadVideoInfoReportsToItsCallerAfterRecording) {
    // No clip has this length, so the value also shows whether the callback ran.
    int seconds = -1;
    library->LoadVideoInfo("/v/a.mp4", [&](engine::render::TexturePtr, int s) {
        // The record has to exist by the time the caller is told, so that the callback can already
        // look it up.
        seconds = s;
        EXPECT_TRUE(library->GetVideoInfo("/v/a.mp4"));
    });
    ASSERT_EQ(jobs.size(), 1u);
    jobs[0].done(engine::render::Texture::create(600, 300), 9);
    EXPECT_EQ(seconds, 9);
}

TEST_F(LibraryTest, RealClipsGetAThumbnailAndDurationAndBadFilesAreGivenUp) {
    const Clips& clips = Clips::get();
    ASSERT_TRUE(clips.ok);
    DataLocalVideos* library = start({});
    library->AddLoadVideoInfo(clips.twoSeconds);
    library->AddLoadVideoInfo(clips.notMedia);
    // Waits for both outcomes, the record of the good clip and the failure mark of the bad one, as
    // they come at different times.
    ASSERT_TRUE(tickUntilReal(
        [&] { return library->GetVideoInfo(clips.twoSeconds) && library->IsLoadFailed(clips.notMedia); }, 20.0));
    auto info = library->GetVideoInfo(clips.twoSeconds);
    ASSERT_TRUE(info->videoPreview);
    // The thumbnail has a fixed size of 600x300, whatever the clip's own 160x90.
    EXPECT_EQ(info->videoPreview->width(), 600);
    EXPECT_EQ(info->videoPreview->height(), 300);
    EXPECT_EQ(info->videoSecondTime, 2);
    EXPECT_FALSE(library->GetVideoInfo(clips.notMedia));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, clips.notMedia));
    // Every job has released its object, the failed one included.
    tick();
    EXPECT_EQ(engine.findObject("VideoPreview"), nullptr);
    // A failed path is not queued again.
    library->AddLoadVideoInfo(clips.notMedia);
    // This path has no record that could hold it back, so the refusal rests on the failure mark
    // alone.
    EXPECT_TRUE(library->QueueLoadUrl.empty());
}

TEST_F(LibraryTest, DestroyingTheLibraryDropsRunningJobs) {
    const Clips& clips = Clips::get();
    ASSERT_TRUE(clips.ok);
    DataLocalVideos* library = start({});
    int completions = 0;
    // Started directly and followed by no tick, so the job is still unfinished when its owners are
    // destroyed below.
    library->LoadVideoInfo(clips.twoSeconds, [&](engine::render::TexturePtr, int) { ++completions; });
    engine.destroy(&library->object());
    // The preview object that carries the job is destroyed as well as the library, so neither is
    // left to receive the result.
    engine.destroy(engine.findObject("VideoPreview"));
    tick();
    // The grab in flight ends and posts its result; one more frame hands it on.
    ASSERT_TRUE(tickUntilReal([&] { return engine.workers().idle(); }, 30)) << "the dropped job never ended";
    tick();
    // With the workers idle and one more frame run, a surviving callback would have been called by
    // now.
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(DataLocalVideos::hasInstance());
}

}  // namespace
}  // namespace localtest
