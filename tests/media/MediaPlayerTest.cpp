// The playback component's own rules, on the scripted backend.
#include "engine/media/DisplaySurface.h"
#include "engine/media/RenderTextureSink.h"
#include "engine/media/MediaPlayer.h"
#include "engine/media/ScriptedBackend.h"
#include "engine/media/SphereMaterialApplier.h"
#include "support/EngineFixture.h"

using namespace engine::media;

namespace {

// Stands in for a texture: it keeps the size of each picture uploaded, so tests can count uploads
// and tell the default picture from a video one. The image must hold at least one pixel, as its
// first byte is read.
struct RecordingSink : VideoTextureSink {
    std::vector<std::pair<int, int>> uploads;
    std::vector<std::uint8_t> lastRed;
    void upload(const VideoImage& image) override {
        uploads.emplace_back(image.width, image.height);
        lastRed.push_back(image.rgba[0]);
    }
};

class MediaPlayerTest : public vyrtest::EngineTest {
protected:
    MediaPlayerTest() {
        auto b = std::make_unique<ScriptedBackend>(engine);
        // The raw pointer is taken before the move, because the player owns the backend from then
        // on. It is valid only while the player component lives.
        backend = b.get();
        player = engine.createObject("Player")->addComponent<MediaPlayer>(std::move(b));
        // Each event must name the fixture's own player; the pair is then stored in arrival order,
        // so events.back() is the latest.
        player->events().subscribe([this](MediaPlayer* p, VideoEventType t, VideoErrorCode e) {
            EXPECT_EQ(p, player);
            events.push_back({t, e});
        });
    }
    int count(VideoEventType t) const {
        int n = 0;
        for (auto& e : events) n += e.first == t;
        return n;
    }
    std::vector<std::string> seeks() const {
        std::vector<std::string> out;
        for (auto& c : backend->calls())
            if (c.rfind("seek", 0) == 0) out.push_back(c);
        return out;
    }
    ScriptedBackend* backend;
    MediaPlayer* player;
    std::vector<std::pair<VideoEventType, VideoErrorCode>> events;
};

TEST_F(MediaPlayerTest, SeeksAskedInOneFrameGoOutAsOne) {
    player->openMedia("clip", false);
    tick();
    // Drops the calls made while opening, so the later comparison sees nothing but the seeks.
    backend->clearCalls();
    player->seek(1);
    player->seek(2);
    player->seekToFrame(90);  // 3 s at the clip's 30 fps
    EXPECT_DOUBLE_EQ(player->currentTime(), 3.0) << "reads the target until the seek is sent";
    tick();
    EXPECT_EQ(seeks(), std::vector<std::string>{"seek 3"});
    player->seek(20);  // past the end
    tick();
    EXPECT_EQ(seeks().back(), "seek 10");
    tick();  // completions arrive with the next frame's events
    // Four seeks were asked for in two frames, so two were sent and two completions come back.
    EXPECT_EQ(count(VideoEventType::SeekDone), 2);
}

TEST_F(MediaPlayerTest, FrameSeekBeforeTheMediaIsReadyWaitsForItsRate) {
    backend->addMedia("slow", MediaScript{.duration = 4, .frameRate = 25, .loadDelay = 0.1});
    player->openMedia("slow", false);
    // Frame 1 has no time until the rate is known, so nothing may be sent yet. Once the media
    // reports 25 fps it becomes 1 / 25 = 0.04 s.
    player->seekToFrame(1);
    tick();
    EXPECT_TRUE(seeks().empty());
    ASSERT_TRUE(tickUntil([&] { return !seeks().empty(); }, 60));
    EXPECT_EQ(seeks(), std::vector<std::string>{"seek 0.04"});
    // With 50 fps given, frame 10 is 10 / 50 = 0.2 s; the media's own 25 would have made it 0.4.
    player->seekToFrame(10, 50);  // the override wins over the media's rate
    tick();
    EXPECT_EQ(seeks().back(), "seek 0.2");
}

TEST_F(MediaPlayerTest, TimeFollowsTheClockAndStopsAtTheEnd) {
    backend->addMedia("two", MediaScript{.duration = 2});
    player->openMedia("two", true);
    frames(61);  // load frame plus one second
    EXPECT_NEAR(player->currentTime(), 1.0, 1e-6);
    EXPECT_TRUE(player->isPlaying());
    // 180 frames after the load frame make 3 s at 60 frames a second, well past the 2 s clip, yet
    // the end must be reported just once.
    frames(120);
    EXPECT_TRUE(player->isFinished());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(count(VideoEventType::FinishedPlaying), 1);
    player->play();
    EXPECT_NEAR(player->currentTime(), 0.0, 1e-9) << "play at the end starts over";
}

TEST_F(MediaPlayerTest, StaleEventsOfAClosedMediaAreDropped) {
    player->openMedia("clip", true);
    tick();
    player->closeMedia();
    // Raised after the close but before the next tick, so the event is still waiting when the
    // media it belongs to has gone.
    backend->raiseEvent(VideoEventType::Error, VideoErrorCode::DecodeFailed);
    tick();
    EXPECT_EQ(count(VideoEventType::Error), 0);
    EXPECT_EQ(count(VideoEventType::Closed), 1);
    // The same error raised while a media is open must get through, which shows that the drop
    // above depends on the close and not on the kind of event. It also closes the media.
    player->openMedia("clip", true);
    backend->raiseEvent(VideoEventType::Error, VideoErrorCode::DecodeFailed);
    tick();
    ASSERT_EQ(count(VideoEventType::Error), 1);
    EXPECT_EQ(events.back().second, VideoErrorCode::DecodeFailed);
    EXPECT_FALSE(player->isMediaOpened());
}

TEST_F(MediaPlayerTest, ControlsWithoutMediaDoNothing) {
    player->play();
    player->pause();
    player->seek(3);
    tick();
    EXPECT_TRUE(backend->calls().empty());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->isStalled());
    EXPECT_FALSE(player->openMedia(true)) << "nothing configured to reopen";
}

TEST_F(MediaPlayerTest, AutoOpenPlaysTheConfiguredPathOnStart) {
    auto* o = engine.createObject("Auto");
    auto* p = o->addComponent<MediaPlayer>(std::make_unique<ScriptedBackend>(engine));
    p->setMediaPath("clip");
    p->setAutoOpen(true);
    p->setLoop(true);
    tick();
    tick();
    // The cast holds because this test handed the player a ScriptedBackend itself. The fixture's
    // backend belongs to another player and sees none of these calls.
    auto* b = static_cast<ScriptedBackend*>(p->backend());
    EXPECT_EQ(b->loadCount(), 1);
    EXPECT_TRUE(p->isPlaying());
    EXPECT_NE(std::find(b->calls().begin(), b->calls().end(), "loop on"), b->calls().end());
}

TEST_F(MediaPlayerTest, SurfaceShowsTheDefaultUntilTheFirstPictureThenEachNewOne) {
    auto sink = std::make_shared<RecordingSink>();
    auto* surface = player->object().addComponent<DisplaySurface>();
    surface->setTarget(sink);
    surface->setDefaultPicture(VideoImage::filled(4, 4, 9, 9, 9));
    // The load delay outlasts the two ticks below, so the default picture is certain to be on show
    // when it is checked.
    backend->addMedia("slow", MediaScript{.loadDelay = 0.05});
    player->openMedia("slow", true);
    tick();
    tick();
    // Two ticks but one upload: an unchanged default picture is not sent again.
    ASSERT_EQ(sink->uploads.size(), 1u);
    EXPECT_TRUE(surface->showingDefault());
    EXPECT_EQ(sink->uploads[0], std::make_pair(4, 4));
    ASSERT_TRUE(tickUntil([&] { return !surface->showingDefault(); }, 30));
    EXPECT_EQ(sink->uploads.back(), std::make_pair(16, 9));
    size_t before = sink->uploads.size();
    player->pause();
    frames(5);
    EXPECT_EQ(sink->uploads.size(), before) << "no upload while the picture does not change";
    player->closeMedia();
    tick();
    EXPECT_TRUE(surface->showingDefault());
    EXPECT_EQ(sink->uploads.back(), std::make_pair(4, 4));
}

// A subclass overrides only the surface's own hooks; the engine's are sealed,
// so the surface does its work whatever the subclass writes.
std::vector<std::string>* hookLog = nullptr;  // set before the surface is added: it enables at once

// Writes each hook call to a shared log along with the number of uploads so far, which places the
// hooks before or after the surface's own upload. The log pointer is copied from the global during
// construction because the enable hook already runs inside addComponent. The sink can be set
// later, since the picture hooks first run in a tick.
struct HookLog : DisplaySurface {
    std::vector<std::string>* log = hookLog;
    const RecordingSink* sink = nullptr;
    void onBeforePicture() override { log->push_back("before uploads=" + std::to_string(sink->uploads.size())); }
    void onAfterPicture() override {
        // c.w is the height of the rectangle as a share of the surface. A 4 x 2 picture in a 16 x
        // 16 surface is drawn 16 x 8, which gives 8 / 16 = 0.5.
        glm::vec4 c = contentRect();
        log->push_back("after uploads=" + std::to_string(sink->uploads.size()) + " rect=" + std::to_string(c.w));
    }
    void onSurfaceEnable() override { log->push_back("enable"); }
    void onSurfaceDisable() override { log->push_back("disable"); }
    void onSurfaceDestroy() override { log->push_back("destroy"); }
};

TEST_F(MediaPlayerTest, SurfaceSubclassHooksRunAroundTheSurfacesOwnWork) {
    auto sink = std::make_shared<RecordingSink>();
    std::vector<std::string> calls;
    hookLog = &calls;
    auto* surface = player->object().addComponent<HookLog>();
    hookLog = nullptr;
    surface->sink = sink.get();
    surface->setTarget(sink);
    surface->setSurfaceSize(16, 16);
    surface->setDefaultPicture(VideoImage::filled(4, 2, 9, 9, 9));
    tick();
    // Off and on again with no tick between: both hooks must run inside setEnabled itself, and the
    // next frame must upload the picture once more although it is the same one.
    surface->setEnabled(false);
    surface->setEnabled(true);
    engine.destroy(&player->object());
    tick();
    // The default picture (4 x 2 in a square) is uploaded between the two
    // hooks, and contentRect already follows it after; enabled again, the
    // surface shows it again; the destroy is deferred to after the frame.
    EXPECT_EQ(calls, (std::vector<std::string>{"enable", "before uploads=0", "after uploads=1 rect=0.500000", "disable",
                                               "enable", "before uploads=1", "after uploads=2 rect=0.500000", "disable",
                                               "destroy"}));
}

TEST_F(MediaPlayerTest, RenderTextureSinkPutsEachPictureIntoTheTexture) {
    auto sink = std::make_shared<engine::media::RenderTextureSink>();
    auto* surface = player->object().addComponent<DisplaySurface>();
    surface->setTarget(sink);
    surface->setDefaultPicture(VideoImage::filled(2, 2, 200, 0, 0));
    tick();
    // The texture takes the size of whatever is put into it: 2 x 2 for the default picture here,
    // then 16 x 9 for the scripted video.
    ASSERT_EQ(sink->texture()->width(), 2);
    EXPECT_EQ(sink->texture()->pixels()[0], 200);
    player->openMedia("clip", true);
    ASSERT_TRUE(tickUntil([&] { return !surface->showingDefault(); }, 30));
    EXPECT_EQ(sink->texture()->width(), 16);
    EXPECT_EQ(sink->texture()->height(), 9);
}

// The expected rect is x, y, width and height as fractions of the surface, so surfaces of
// different sizes can be compared directly.
struct FitCase {
    const char* name;
    ScaleMode mode;
    float surfaceW, surfaceH;
    glm::vec4 rect;
};

class SurfaceFitTest : public MediaPlayerTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(SurfaceFitTest, ContentRectKeepsOrIgnoresTheAspect) {
    const FitCase& c = GetParam();
    auto* surface = player->object().addComponent<DisplaySurface>();
    surface->setScaleMode(c.mode);
    surface->setSurfaceSize(c.surfaceW, c.surfaceH);
    backend->addMedia("wide", MediaScript{.width = 200, .height = 100});
    player->openMedia("wide", true);
    tick();
    glm::vec4 r = surface->contentRect();
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(r[i], c.rect[i], 1e-5) << i;
}

// The picture is 200 x 100. In a 100 x 100 surface it shrinks to 100 x 50, half the height with a
// quarter left free above and below. In 400 x 100 it stays 200 wide, half the width with a quarter
// free on each side.
INSTANTIATE_TEST_SUITE_P(
    Modes, SurfaceFitTest,
    ::testing::Values(FitCase{"FitTallSurface", ScaleMode::FitInside, 100, 100, {0, 0.25f, 1, 0.5f}},
                      FitCase{"FitWideSurface", ScaleMode::FitInside, 400, 100, {0.25f, 0, 0.5f, 1}},
                      FitCase{"FitSameAspect", ScaleMode::FitInside, 20, 10, {0, 0, 1, 1}},
                      FitCase{"Stretch", ScaleMode::Stretch, 100, 100, {0, 0, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Is a component and a sink at once, so the applier can find it on its own object; the test never
// calls setTarget.
struct SphereRenderer : engine::Component, VideoTextureSink {
    int uploads = 0;
    void upload(const VideoImage&) override { ++uploads; }
};

TEST_F(MediaPlayerTest, SphereApplierFeedsTheSphereOnItsObjectFromTheBoundPlayer) {
    auto* sphere = engine.createObject("Sphere");
    auto* renderer = sphere->addComponent<SphereRenderer>();
    auto* applier = sphere->addComponent<SphereMaterialApplier>();
    // Asked for on purpose: the applier must ignore it and still report the full rectangle below.
    applier->setScaleMode(ScaleMode::FitInside);
    applier->bind(player);
    player->openMedia("clip", true);
    frames(10);
    EXPECT_GT(renderer->uploads, 1);
    EXPECT_FALSE(applier->showingDefault());
    EXPECT_EQ(applier->contentRect(), glm::vec4(0, 0, 1, 1)) << "a sphere always stretches";
    // The applier and the playing video stay alive, so the next frames bring pictures for a sink
    // that no longer exists.
    engine.destroyImmediate(renderer);
    frames(3);  // must not touch the destroyed renderer
}

}  // namespace
