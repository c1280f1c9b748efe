// The playback component on real libmpv, headless, rendering in software.
#include <cmath>
#include <cstdio>

#include "MediaFixtures.h"
#include "engine/media/MpvBackend.h"

using engine::media::MediaPlayer;
using engine::media::VideoErrorCode;
using engine::media::VideoEventType;

namespace mediatest {

class MpvPlaybackTest : public RealPlayerTest {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so no test opens a clip that was
    // not made.
    void SetUp() override { ASSERT_TRUE(Clips::get().ok) << "ffmpeg could not make the test clips"; }
    // Initialised while the fixture is constructed, which is before SetUp; the first test to get
    // here pays for making the clips.
    const Clips& clips = Clips::get();
};

TEST_F(MpvPlaybackTest, AutoPlayOpensPlaysAndRendersPictures) {
    MediaPlayer* p = makePlayer();
    ASSERT_TRUE(p->openMedia(clips.longClip, true));
    EXPECT_TRUE(p->isMediaOpened());
    EXPECT_EQ(p->mediaPath(), clips.longClip);
    ASSERT_TRUE(waitFor([&] { return p->currentTime() > 0.3; }));
    EXPECT_TRUE(p->isPlaying());
    EXPECT_TRUE(saw(VideoEventType::Opened));
    EXPECT_TRUE(saw(VideoEventType::Started));
    EXPECT_TRUE(saw(VideoEventType::FirstFrame));
    EXPECT_NEAR(p->duration(), 6.0, 0.1);
    EXPECT_NEAR(p->frameRate(), 25.0, 0.01);
    EXPECT_EQ(p->frame().width, 160);
    EXPECT_EQ(p->frame().height, 90);
    // The version is read once playback is under way and must then rise by more than 3, so one
    // late picture is not enough to pass.
    auto v = p->frameVersion();
    ASSERT_TRUE(waitFor([&] { return p->frameVersion() > v + 3; })) << "pictures keep coming while playing";
}

TEST_F(MpvPlaybackTest, OpenPausedShowsTheFirstPictureAndStaysPut) {
    MediaPlayer* p = makePlayer();
    ASSERT_TRUE(p->openMedia(clips.shortClip, false));
    p->seekToFrame(1);
    ASSERT_TRUE(waitFor([&] { return p->hasFrame() && saw(VideoEventType::SeekDone); }));
    EXPECT_FALSE(p->isPlaying());
    // Frame 1 of a 25 fps clip is at 0.04 s. The tolerance is just over half a frame, so landing
    // on frame 0 or frame 2 fails.
    EXPECT_NEAR(p->currentTime(), 1.0 / 25, 0.021);
    const auto& img = p->frame();
    ASSERT_FALSE(img.empty());
    const uint8_t* px = img.pixel(img.width / 2, img.height / 2);
    EXPECT_GT(px[0], 200);  // the clip is red
    EXPECT_LT(px[1], 60);
    EXPECT_EQ(px[3], 255);
    double t = p->currentTime();
    // A condition that never holds turns waitFor into a plain wait: 0.3 s of real time go by with
    // the engine ticking, and the paused position must not move at all.
    EXPECT_TRUE(waitFor([] { return false; }, 0.3) == false);
    EXPECT_DOUBLE_EQ(p->currentTime(), t);
}

TEST_F(MpvPlaybackTest, SeekLandsOnTheTimeAsked) {
    MediaPlayer* p = makePlayer();
    ASSERT_TRUE(p->openMedia(clips.longClip, false));
    // Both seeks have to follow readiness and share one frame for the count of a single SeekDone
    // to mean that they were merged.
    ASSERT_TRUE(waitFor([&] { return p->isMediaReady(); }));
    p->seek(1.0);
    p->seek(3.2);  // same frame: only the last one is sent
    EXPECT_DOUBLE_EQ(p->currentTime(), 3.2);
    ASSERT_TRUE(waitFor([&] { return saw(VideoEventType::SeekDone) && !p->isSeeking(); }));
    EXPECT_EQ(count(VideoEventType::SeekDone), 1);
    EXPECT_NEAR(p->currentTime(), 3.2, 0.05);
}

TEST_F(MpvPlaybackTest, FinishesAtTheEndAndPlayStartsOver) {
    MediaPlayer* p = makePlayer();
    ASSERT_TRUE(p->openMedia(clips.shortClip, true));
    ASSERT_TRUE(waitFor([&] { return saw(VideoEventType::FinishedPlaying); }));
    EXPECT_EQ(count(VideoEventType::FinishedPlaying), 1);
    EXPECT_TRUE(p->isFinished());
    EXPECT_FALSE(p->isPlaying());
    EXPECT_TRUE(p->isMediaOpened()) << "the last picture stays";
    p->play();
    // The clip lasts 1 s, so a position under 0.9 while playing shows that play went back and did
    // not carry on from the end.
    ASSERT_TRUE(waitFor([&] { return p->isPlaying() && p->currentTime() < 0.9; }));
    EXPECT_FALSE(p->isFinished());
}

TEST_F(MpvPlaybackTest, LoopWrapsWithoutFinishing) {
    MediaPlayer* p = makePlayer();
    p->setLoop(true);
    ASSERT_TRUE(p->openMedia(clips.shortClip, true));
    double highest = 0;
    bool wrapped = false;
    ASSERT_TRUE(waitFor([&] {
        double t = p->currentTime();
        if (t > highest) highest = t;
        // A wrap is a drop of more than 0.4 s from the highest time seen, once that has passed
        // 0.6. With a highest of 0.95, a reading of 0.1 counts and one of 0.9 does not, so small
        // steps back in the clock are ignored.
        wrapped = highest > 0.6 && t < highest - 0.4;
        return wrapped;
    }));
    EXPECT_FALSE(saw(VideoEventType::FinishedPlaying));
    EXPECT_TRUE(p->isPlaying());
}

// The path is a pointer to a member because the cases are built before any clip exists; the string
// itself is looked up when the test runs.
struct ErrorCase {
    const char* name;
    std::string Clips::*path;  // null: use raw
    const char* raw;
    VideoErrorCode code;
};

class MpvErrorTest : public MpvPlaybackTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(MpvErrorTest, ReportsTheErrorAndClosesTheMedia) {
    const ErrorCase& c = GetParam();
    std::string path = c.path ? clips.*(c.path) : std::string(c.raw);
    MediaPlayer* p = makePlayer();
    // The result is left unchecked: the case is judged by the Error event and the player's state
    // after it.
    p->openMedia(path, true);
    ASSERT_TRUE(waitFor([&] { return saw(VideoEventType::Error); }));
    ASSERT_EQ(count(VideoEventType::Error), 1);
    for (auto& e : events)
        if (e.type == VideoEventType::Error) EXPECT_EQ(e.error, c.code);
    EXPECT_FALSE(p->isMediaOpened());
    EXPECT_FALSE(p->isPlaying());
    EXPECT_FALSE(saw(VideoEventType::FinishedPlaying));
    // The garbled file has a good index, so it opens and fails later in decoding. The other
    // sources never get as far as Opened.
    EXPECT_EQ(saw(VideoEventType::Opened), c.code == VideoErrorCode::DecodeFailed)
        << "only undecodable media open first";
}

INSTANTIATE_TEST_SUITE_P(
    Sources, MpvErrorTest,
    ::testing::Values(ErrorCase{"MissingFile", &Clips::missing, nullptr, VideoErrorCode::LoadFailed},
                      ErrorCase{"NotMedia", &Clips::notMedia, nullptr, VideoErrorCode::LoadFailed},
                      ErrorCase{"FilterGraphUrl", nullptr, "av://lavfi:testsrc", VideoErrorCode::LoadFailed},
                      ErrorCase{"RelativePath", nullptr, "clips/short.mp4", VideoErrorCode::LoadFailed},
                      ErrorCase{"GarbledVideo", &Clips::garbled, nullptr, VideoErrorCode::DecodeFailed}),
    [](const auto& info) { return std::string(info.param.name); });

// Every option the backend sets is one the shipped libmpv knows, in every set-up.
TEST_F(MpvPlaybackTest, LibmpvAcceptsEveryOption) {
    // Sound and a CA file are switched on one at a time, so a refused option can be traced to its
    // set-up by name.
    struct Variant {
        const char* name;
        bool audio;
        bool withCa;
    } variants[] = {{"quiet", false, false}, {"with sound", true, false}, {"with a trust anchor", false, true}};
    for (const Variant& v : variants) {
        engine::media::MediaSettings s;
        s.audioOutput = v.audio;
        if (v.withCa) s.caFile = clips.notMedia;  // any readable file makes the trust bundle
        auto backend = engine::media::MpvBackend::create(s);
        ASSERT_TRUE(backend) << v.name;
        // The message is evaluated only when the check fails, that is when the list has an entry,
        // so front() is never called on an empty list.
        EXPECT_TRUE(backend->refusedOptions().empty()) << v.name << ": " << backend->refusedOptions().front();
    }
    EXPECT_EQ(log.count("option not accepted"), 0u);
}

TEST_F(MpvPlaybackTest, StalledUntilSomethingIsBuffered) {
    MediaPlayer* p = makePlayer();
    ASSERT_TRUE(p->openMedia(clips.longClip, false));
    // Checked before any tick: a media just opened has nothing buffered, which already counts as
    // stalled even though it is paused.
    EXPECT_TRUE(p->isStalled());
    EXPECT_TRUE(p->bufferedRanges().empty());
    ASSERT_TRUE(waitFor([&] {
        auto r = p->bufferedRanges();
        // From the start of the first range to the end of the last, more than 1 s must be covered.
        return !p->isStalled() && !r.empty() && r.back().end - r.front().start > 1.0;
    }));
}

TEST_F(MpvPlaybackTest, ReopeningAnotherFileDropsTheOldOnesEvents) {
    MediaPlayer* p = makePlayer();
    // No tick runs between the two opens, so the failure of the missing file can only turn up once
    // the second file has taken its place.
    ASSERT_TRUE(p->openMedia(clips.missing, true));
    ASSERT_TRUE(p->openMedia(clips.longClip, true));
    ASSERT_TRUE(waitFor([&] { return p->currentTime() > 0.2; }));
    EXPECT_FALSE(saw(VideoEventType::Error)) << "the replaced file's failure is not the new file's";
    EXPECT_TRUE(p->isPlaying());
    p->closeMedia();
    // Holds at once, with no tick after closeMedia.
    EXPECT_FALSE(p->isMediaOpened());
    EXPECT_TRUE(saw(VideoEventType::Closed));
}

}  // namespace mediatest
