// The player wrapper on the scripted playback backend.
#include "engine/media/ScriptedBackend.h"
#include "feed/BaseMPlayer.h"
#include "support/EngineFixture.h"

using engine::media::MediaPlayer;
using engine::media::MediaScript;
using engine::media::ScriptedBackend;
using engine::media::TimeRange;
using engine::media::VideoErrorCode;
using engine::media::VideoEventType;

namespace {

// Writes each video event to a journal and can skip the base handler, which shows what the wrapper
// does regardless of an override.
struct RecordingPlayer : BaseMPlayer {
    bool callBase = true;
    std::vector<std::string>* journal = nullptr;
    engine::LogCapture* log = nullptr;
    // The suffix " after log" records whether the error line was already in the log when the
    // override got to write its entry.
    void OnVideoEvent(MediaPlayer* p, VideoEventType t, VideoErrorCode e) override {
        if (callBase) BaseMPlayer::OnVideoEvent(p, t, e);
        // The base's line is already there when the override runs.
        journal->push_back(std::string(engine::media::toString(t)) +
                           (log->contains("BaseMPlayer==>") ? " after log" : ""));
    }
    void EnableCache() { openCachedMedia = true; }
};

class BaseMPlayerTest : public vyrtest::EngineTest {
protected:
    BaseMPlayerTest() {
        auto* root = engine.createObject("Player");
        player = root->addComponent<RecordingPlayer>();
        player->journal = &journal;
        player->log = &log;
        AddMedia(root);
    }
    // Places the media component two levels below the root, so the player has to search deeper
    // than its direct children. Calling it again points backend and media at the new pair.
    void AddMedia(engine::SceneObject* root) {
        auto b = std::make_unique<ScriptedBackend>(engine);
        // Taken before the pointer is moved into the component, which owns the backend from then
        // on. The raw pointer is good only while that component lives.
        backend = b.get();
        media =
            engine.createObject("Video", engine.createObject("Holder", root))->addComponent<MediaPlayer>(std::move(b));
    }
    // Commands after the given setup, loop settings left out.
    std::vector<std::string> Commands() const {
        std::vector<std::string> out;
        for (auto& c : backend->calls())
            if (c.rfind("loop", 0) != 0) out.push_back(c);
        return out;
    }
    RecordingPlayer* player;
    MediaPlayer* media;
    ScriptedBackend* backend;
    std::vector<std::string> journal;
};

// What the player is doing when the case's OpenVideo arrives.
enum class Before { Nothing, PlayingA, PausedA };

// One open request, the state it meets, the exact backend commands it may cause and whether
// playback runs afterwards.
struct OpenCase {
    const char* name;
    Before before;
    const char* url;
    bool autoPlay;
    std::vector<std::string> commands;
    bool playingAfter;
};

class OpenRulesTest : public BaseMPlayerTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenRulesTest, FollowsTheOpenRules) {
    const OpenCase& c = GetParam();
    if (c.before != Before::Nothing) {
        // Opens without looping, so the loop check at the end can pass only if the later call
        // changed the setting.
        player->OpenVideo("A", true, false);
        frames(3);
        if (c.before == Before::PausedA) player->PauseVideo();
        tick();
        // Leaves just the commands caused by the open request under test.
        backend->clearCalls();
    }
    player->OpenVideo(c.url, c.autoPlay, true);
    frames(3);
    EXPECT_EQ(Commands(), c.commands);
    // Holds for every case, even where B is requested while A plays and the backend is only told
    // to pause.
    EXPECT_EQ(player->m_videoUrl, c.url);
    EXPECT_EQ(player->isPlaying(), c.playingAfter);
    EXPECT_TRUE(media->loop());
    EXPECT_TRUE(media->autoOpen());
}

// Asking for a paused video depends on the current state: while something plays it only pauses,
// whatever the URL; while paused, another URL loads and seeks to 0.0333333 s, and the same URL
// sends nothing. With autoplay, the same URL resumes and another one loads.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenRulesTest,
    ::testing::Values(
        OpenCase{"AutoPlayOpens", Before::Nothing, "A", true, {"load A playing"}, true},
        OpenCase{"AutoPlaySameUrlResumes", Before::PausedA, "A", true, {"play"}, true},
        OpenCase{"AutoPlayOtherUrlReopens", Before::PausedA, "B", true, {"load B playing"}, true},
        OpenCase{"AutoPlayWhilePlayingSameUrl", Before::PlayingA, "A", true, {"play"}, true},
        OpenCase{"PausedWhilePlayingOnlyPauses", Before::PlayingA, "B", false, {"pause"}, false},
        OpenCase{"PausedOpensOnFrameOne", Before::Nothing, "A", false, {"load A paused", "seek 0.0333333"}, false},
        OpenCase{"PausedWhenPausedReopens", Before::PausedA, "B", false, {"load B paused", "seek 0.0333333"}, false},
        OpenCase{"PausedSameUrlStaysOpen", Before::PausedA, "A", false, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BaseMPlayerTest, AutoPlayOpenResultIsKept) {
    player->OpenVideo("A", true, false);
    EXPECT_TRUE(player->isOpenMedia());
    backend->addMedia("bad", MediaScript{.failWith = VideoErrorCode::LoadFailed});
    player->OpenVideo("bad", true, false);
    // The scripted failure needs a frame to come through; after it the player must no longer
    // report open media.
    tick();
    EXPECT_FALSE(player->isOpenMedia());
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(BaseMPlayerTest, ErrorsAreLoggedByNameBeforeTheOverrideRuns) {
    // The error line must appear whether or not the override calls the base, so the logging cannot
    // depend on that call.
    for (bool callBase : {true, false}) {
        SCOPED_TRACE(callBase ? "override calls the base" : "override skips the base");
        log.clear();
        journal.clear();
        player->callBase = callBase;
        backend->addMedia("bad", MediaScript{.failWith = VideoErrorCode::DecodeFailed});
        player->OpenVideo("bad", true, false);
        // A second subscription would show as a doubled log line and a doubled journal entry in
        // the checks below.
        player->m_Player();  // further lookups must not subscribe again
        tick();
        // The colon is the full-width character, so the text has to match it exactly.
        EXPECT_EQ(log.texts(engine::LogLevel::Error), std::vector<std::string>{"BaseMPlayer==>：DecodeFailed"});
        EXPECT_EQ(journal, std::vector<std::string>{"Error after log"});
    }
    journal.clear();
    log.clear();
    player->OpenVideo("A", true, false);
    frames(2);
    // Without the suffix " after log": successful events write no error line for the journal to
    // see.
    EXPECT_EQ(journal, (std::vector<std::string>{"Opened", "Started", "FirstFrame"}))
        << "other events reach the override without a log line";
    EXPECT_TRUE(log.texts(engine::LogLevel::Error).empty());
}

TEST_F(BaseMPlayerTest, FindsAReplacementComponentAndListensToItOnly) {
    MediaPlayer* first = player->m_Player();
    ASSERT_EQ(first, media);
    // Removes the component the player has already found, so the lookup below must give null and
    // not the old pointer.
    engine.destroyImmediate(&first->object());
    EXPECT_EQ(player->m_Player(), nullptr);
    player->OpenVideo("A", true, false);  // no component: nothing to do, no crash
    // Hangs a new holder and component under the same player and redirects media and backend to
    // them.
    AddMedia(&player->object());
    ASSERT_EQ(player->m_Player(), media);
    backend->raiseEvent(VideoEventType::Error, VideoErrorCode::LoadFailed);
    player->OpenVideo("A", true, false);
    tick();
    // A single line for the single error raised: the replacement was subscribed to once, although
    // it was looked up more than once.
    EXPECT_EQ(log.count("BaseMPlayer==>："), 1u);
}

// Buffered ranges as start and end in seconds, the component's own stall flag, and the combined
// answer expected from the player.
struct StallCase {
    const char* name;
    std::vector<TimeRange> buffered;
    bool componentStalled;
    bool stalled;
};

class StalledTest : public BaseMPlayerTest, public ::testing::WithParamInterface<StallCase> {};

TEST_P(StalledTest, StalledWhenTheComponentSaysSoOrUnderASecondIsBuffered) {
    const StallCase& c = GetParam();
    player->OpenVideo("A", true, false);
    tick();
    backend->setBuffered(c.buffered);
    backend->setStalled(c.componentStalled);
    EXPECT_EQ(player->isStalled(), c.stalled);
}

// SpanAcrossRanges shows that the span counts, not the sum: the ranges hold 0.5 s and 0.3 s, under
// a second together, but reach from 2 to 4.5, which is 2.5 s. They are listed out of order, so the
// earliest start and latest end must be found.
INSTANTIATE_TEST_SUITE_P(Ranges, StalledTest,
                         ::testing::Values(StallCase{"NothingBuffered", {}, false, true},
                                           StallCase{"UnderASecond", {{0, 0.9}}, false, true},
                                           StallCase{"SeveralSeconds", {{0, 5}}, false, false},
                                           StallCase{"SpanAcrossRanges", {{4, 4.5}, {2, 2.3}}, false, false},
                                           StallCase{"ComponentStalled", {{0, 5}}, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BaseMPlayerTest, StalledBeforeAnythingIsBuffered) {
    // The load takes a second, so after one tick the video is still on its way and nothing is
    // buffered.
    backend->addMedia("slow", MediaScript{.loadDelay = 1});
    EXPECT_TRUE(player->isStalled()) << "nothing open";
    player->OpenVideo("slow", true, false);
    tick();
    EXPECT_TRUE(player->isStalled());
}

TEST_F(BaseMPlayerTest, PlayReopensTheLastMediaAndPauseNeedsOpenMedia) {
    // Nothing has been opened yet, so no command may reach the backend.
    player->PauseVideo();
    EXPECT_TRUE(Commands().empty());
    player->OpenVideo("A", true, false);
    tick();
    player->CloseMP();
    EXPECT_FALSE(player->isOpenMedia());
    backend->clearCalls();
    // The URL is still remembered after closing, but pausing must not reopen it.
    player->PauseVideo();
    player->PlayVideo();
    tick();
    // One load that starts playing: the pause sent nothing, and play needed no command of its own
    // after the load.
    EXPECT_EQ(Commands(), std::vector<std::string>{"load A playing"});
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(BaseMPlayerTest, CachedMediaIsAddedOnOpenAndRemovedOnClose) {
    player->OpenVideo("A", true, false);
    EXPECT_TRUE(backend->cached().empty()) << "off by default";
    // Takes effect for later opens only; A, opened before, does not show up in the cache list
    // below.
    player->EnableCache();
    player->OpenVideo("B", true, false);
    EXPECT_EQ(backend->cached(), std::vector<std::string>{"B"});
    player->CloseMP();
    EXPECT_TRUE(backend->cached().empty());
}

TEST(BaseMPlayerTimeFormat, Table) {
    struct {
        float t;
        const char* hms;
        const char* ms;
    } cases[] = {
        {3725.9f, "01:02:05", "62:05"}, {59.99f, "00:00:59", "00:59"},
        {0.0f, "00:00:00", "00:00"},    {360000.0f, "100:00:00", "6000:00"},
        {-5.5f, "00:00:-05", "00:-05"}, {std::numeric_limits<float>::quiet_NaN(), "00:00:00", "00:00"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(BaseMPlayer::GetTimeFormat_hour_minutes_seconds(c.t), c.hms) << c.t;
        EXPECT_EQ(BaseMPlayer::GetTimeFormat_minutes_seconds(c.t), c.ms) << c.t;
    }
}

}  // namespace
