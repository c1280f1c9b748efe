// Subtitles and audio tracks through libmpv, as the window shows them: a
// file's embedded subtitle track and a subtitle file beside it each put
// their line over the (plain blue) picture, "Off" takes it away, and
// choosing the second audio track makes it the one libmpv plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "LocalFixtures.h"
#include "engine/core/Engine.h"
#include "engine/media/MediaPlayer.h"
#include "engine/media/MediaSettings.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"
#include "local/LocalTrackMenu.h"
#include "local/VyrPlayerUIManager.h"
#include "support/SuiteWindow.h"

namespace localtest {
namespace {

using namespace engine;
using engine::media::MediaTrack;
using engine::media::TrackKind;

// Each test opens the same clip, made once for the suite, in a fresh scene, picks a track through
// the menu and waits until the player's own track list reports the pick. The window and the clip's
// path are static and outlive the single test, while the renderer, the render system and the scene
// are built and torn down around each one. open() has to run first, because it fills the ui, menu
// and player pointers that the track helpers use. Subtitle checks read pixels back from the
// window; audio checks rely on the selected flag alone.
constexpr int kSubtitleScreenW = 640, kSubtitleScreenH = 360;

class SubtitleGLTest : public LocalSceneTest {
protected:
    static void SetUpTestSuite() {
        window_.open(kSubtitleScreenW, kSubtitleScreenH);
        // Runs even when the window did not open; SetUp() then skips before it looks at the path.
        clip_ = new std::string(MakeClip());
    }
    static void TearDownTestSuite() {
        window_.close();
        delete clip_;
        clip_ = nullptr;
    }
    // A minute of blue, two audio tracks, one embedded subtitle track, all as long as each
    // other (a longer track would leave the picture standing); a subtitle file beside it.
    static std::string MakeClip() {
        // Static, so the folder object outlives this call: the tests open the returned path much
        // later.
        static TempDir dir;
        const std::string srtIn = dir.str() + "/embedded.srt";
        // The unnamed stream is closed at the end of the statement, so the text is on disk before
        // ffmpeg reads it. The cue spans the whole minute, so the line is due at whatever moment
        // the pixels are read.
        std::ofstream(srtIn) << "1\n00:00:00,000 --> 00:01:00,000\nEMBEDDED LINE OF TEXT\n";
        // The name begins like talk.mkv, and its middle part is what the first test expects back
        // as the track's language.
        std::ofstream(dir.str() + "/talk.en.srt") << "1\n00:00:00,000 --> 00:01:00,000\nEXTERNAL LINE OF TEXT\n";
        const std::string out = dir.str() + "/talk.mkv";
        // The four -map options keep every input. Without them ffmpeg picks one stream of each
        // kind, and the second tone would be lost.
        const std::string cmd =
            "ffmpeg -nostdin -y -loglevel error -f lavfi -i color=blue:s=320x180:r=25:d=60 "
            "-f lavfi -i sine=f=440:d=60 -f lavfi -i sine=f=880:d=60 -i '" +
            srtIn +
            "' -map 0 -map 1 -map 2 -map 3 -c:v libx264 -pix_fmt yuv420p -c:a aac -c:s srt "
            "-metadata:s:a:0 title=Low -metadata:s:a:1 title=High '" +
            out + "' >/dev/null 2>&1";
        // An empty path stands for a failed ffmpeg run; SetUp() turns it into a test failure.
        return std::system(cmd.c_str()) == 0 ? out : std::string();
    }

    SubtitleGLTest() { realPlayback = true; }
    static engine::media::MediaSettings NoSoundDevice() {
        engine::media::MediaSettings s = engine::media::MediaSettings::current();
        s.audioOutput = false;  // the audio tracks still play, into nothing
        return s;
    }
    // As a member it is in force before open() creates the player, and it stays so until the
    // fixture is destroyed, after TearDown().
    engine::media::ScopedMediaSettings media_{NoSoundDevice()};

    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no offscreen GL: " << window_.skipReason();
        ASSERT_FALSE(clip_->empty()) << "ffmpeg could not make the clip";
        renderer = std::make_unique<render::GLRenderer>([] { return window_->drawableSize(); });
        renderSystem = std::make_unique<render::RenderSystem>(engine, *renderer);
    }
    // Also runs after a skipped or failed SetUp(), when both pointers are still empty and reset()
    // does nothing. Otherwise the order counts: scene objects first, then the render system, then
    // the renderer it was built on.
    void TearDown() override {
        for (SceneObject* root : engine.allRoots()) engine.destroyImmediate(root);
        tick();
        renderSystem.reset();
        renderer.reset();
    }

    void open() {
        startScene(folder.str());
        ui = engine.findObjectOfType<VyrPlayerUIManager>();
        menu = engine.findObjectOfType<LocalTrackMenu>();
        ASSERT_TRUE(ui && menu);
        tick();
        ui->SetMediaPlayerState(*clip_, 1, true, true);
        // Borrowed: the ui keeps ownership, so this is good only as long as m_Player holds the
        // same player.
        player = ui->m_Player.get();
        // Two audio tracks, the embedded subtitle track and the added file.
        ASSERT_TRUE(tickUntilReal(
            [&] { return player->hasFrame() && count(TrackKind::Audio) == 2 && count(TrackKind::Subtitle) == 2; }, 15));
        // Hidden so that textPixels() cannot take anything light in the playlist for subtitle
        // text.
        ui->Panel_Playlist->object().setActive(false);
    }
    int count(TrackKind kind) const {
        int n = 0;
        for (const MediaTrack& t : player->tracks()) n += t.kind == kind;
        return n;
    }
    // "no" is also the id that turns subtitles off, so choose() can wait for "nothing selected"
    // with the same comparison as for a real track.
    std::string selected(TrackKind kind) const {
        for (const MediaTrack& t : player->tracks())
            if (t.kind == kind && t.selected) return t.id;
        return "no";
    }
    const MediaTrack* find(TrackKind kind, bool external) const {
        for (const MediaTrack& t : player->tracks())
            if (t.kind == kind && t.external == external) return &t;
        return nullptr;
    }
    // Light pixels inside the blue picture's rectangle: only a subtitle line puts them there.
    int textPixels() {
        tick();
        int w = 0, h = 0;
        std::vector<uint8_t> px = renderer->readPixels(nullptr, w, h);
        if (const char* dir = std::getenv("VYR_LOCAL_GL_SHOTS"))
            render::writePng(std::string(dir) + "/subtitles-" + std::to_string(shots_++) + ".png", w, h, px.data());
        // Four bytes a pixel, rows without gaps: in a window 640 wide, pixel (10, 2) starts at
        // byte (2 * 640 + 10) * 4 = 5160.
        auto at = [&](int x, int y) { return &px[(size_t(y) * w + x) * 4]; };
        // Starts as an empty rectangle. If no blue is found it stays so, and the counting loops
        // below do not run.
        int x0 = w, y0 = h, x1 = -1, y1 = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (const uint8_t* p = at(x, y); p[2] > 180 && p[0] < 60 && p[1] < 60)
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        // Guards the zero checks: with no picture the count would also be 0 and would pass for "no
        // subtitle".
        EXPECT_GT(x1 - x0, 100) << "no picture on screen";
        int n = 0;
        // Text needs all three channels above 180, which the blue picture, with red and green near
        // 0, does not reach.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (const uint8_t* p = at(x, y); p[0] > 180 && p[1] > 180 && p[2] > 180) ++n;
        return n;
    }
    // Waits for the selection to reach libmpv's track list (and for a subtitle, new pictures to show it).
    void choose(TrackKind kind, const std::string& id) {
        if (kind == TrackKind::Audio) menu->SelectAudio(id);
        else menu->SelectSubtitle(id);
        ASSERT_TRUE(tickUntilReal([&] { return selected(kind) == id; }, 10)) << "libmpv did not take " << id;
        // A change of audio track leaves nothing to see, so the selected flag is enough.
        if (kind != TrackKind::Subtitle) return;
        // Counted from after the selection, since the picture on screen may still be the one from
        // before it. From version 40, the wait ends at 43.
        const auto version = player->frameVersion();
        const double before = player->currentTime();
        ASSERT_TRUE(tickUntilReal([&] { return player->frameVersion() >= version + 3; }, 10))
            << "time " << before << " -> " << player->currentTime() << " playing " << player->isPlaying() << " stalled "
            << player->isStalled();
    }

    int shots_ = 0;
    static inline vyrtest::SuiteWindow window_;
    static std::string* clip_;
    std::unique_ptr<render::GLRenderer> renderer;
    std::unique_ptr<render::RenderSystem> renderSystem;
    TempDir folder;
    VyrPlayerUIManager* ui = nullptr;
    LocalTrackMenu* menu = nullptr;
    media::MediaPlayer* player = nullptr;
};

std::string* SubtitleGLTest::clip_ = nullptr;

TEST_F(SubtitleGLTest, TheEmbeddedTrackAndTheFileBesideBothShowTheirLineOverThePicture) {
    open();
    const MediaTrack* embedded = find(TrackKind::Subtitle, false);
    const MediaTrack* external = find(TrackKind::Subtitle, true);
    ASSERT_TRUE(embedded && external);
    EXPECT_EQ(external->language, "en");
    // Copied before the first choose(), whose ticks may change the list that both pointers lead
    // into.
    const std::string embeddedId = embedded->id, externalId = external->id;

    // Starting from nothing shows that the bare picture counts 0, so the later counts come from
    // the subtitles.
    choose(TrackKind::Subtitle, "no");
    EXPECT_EQ(textPixels(), 0);
    choose(TrackKind::Subtitle, externalId);
    // The count cannot tell one line of text from the other; which track is showing rests on the
    // id that choose() waited for.
    EXPECT_GT(textPixels(), 150);
    choose(TrackKind::Subtitle, embeddedId);
    EXPECT_GT(textPixels(), 150);
    choose(TrackKind::Subtitle, "no");
    EXPECT_EQ(textPixels(), 0);
}

TEST_F(SubtitleGLTest, ChoosingTheSecondAudioTrackIsWhatLibmpvPlays) {
    open();
    EXPECT_EQ(selected(TrackKind::Audio), "1");
    choose(TrackKind::Audio, "2");
    EXPECT_EQ(selected(TrackKind::Audio), "2");
    // Going back shows that the choice works in both directions, not only away from the default.
    choose(TrackKind::Audio, "1");
    EXPECT_EQ(selected(TrackKind::Audio), "1");
}

}  // namespace
}  // namespace localtest
