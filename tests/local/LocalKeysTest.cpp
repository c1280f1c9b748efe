// The desktop player keys on the local player screen, by their effect on its
// playback and controls; arrows a mode of the screen takes are left to it.
#include <gtest/gtest.h>

#include "LocalFixtures.h"
#include "app/SceneTransferStation.h"
#include "content/DataLocalVideoScene.h"
#include "engine/media/MediaPlayer.h"
#include "engine/media/MediaSettings.h"
#include "local/VyrPlayerUIManager.h"
#include "players/PlayerHotkeys.h"

using engine::Key;
using Station = app::SceneTransferStation<LumoraSpace::DataLocalVideoScene>;

namespace {

class LocalKeys : public localtest::LocalSceneTest {
protected:
    localtest::TempDir folder;
    // Begins each test with default media settings, so a volume changed by the keys in one test
    // does not reach the next.
    engine::media::ScopedMediaSettings level{engine::media::MediaSettings{}};
    VyrPlayerUIManager* ui = nullptr;
    PlayerHotkeys* keys = nullptr;

    // The path need not exist, because the scripted backend supplies the media. The hand-over and
    // the duration have to be set before startScene, which builds the scene from them; the frames
    // afterwards give playback time to begin.
    void start() {
        Station::AddData(std::make_shared<LumoraSpace::DataLocalVideoScene>(LumoraSpace::DataLocalVideoScene{
            "/media/trip.mp4", 1}));
        script.duration = 120;
        startScene(folder.str());
        ui = engine.findObjectOfType<VyrPlayerUIManager>();
        ASSERT_TRUE(ui);
        keys = ui->object().getComponent<PlayerHotkeys>();
        ASSERT_TRUE(keys);
        frames(20);
    }
    void tap(Key k) {
        engine.input().pressKey(k);
        tick();
        engine.input().releaseKey(k);
        tick();
    }
    engine::media::MediaPlayer* media() { return ui->m_Player.get(); }
};

TEST_F(LocalKeys, TheKeyTableDrivesThePlayerAndShowsItsControls) {
    start();
    ASSERT_TRUE(media()->isPlaying());
    // Six seconds of frames at 60 a second without any input, long enough for the bar to go away.
    frames(6 * 60);  // the bar hides while playing
    ASSERT_FALSE(ui->IsShowPlayerControls);

    tap(Key::Space);
    EXPECT_FALSE(media()->isPlaying());
    EXPECT_TRUE(ui->IsShowPlayerControls) << "a key brings the bar back";
    tap(Key::Space);
    EXPECT_TRUE(media()->isPlaying());

    // Read just before the tap. The tap's own two ticks move the clock a little as well, hence the
    // tolerance of 0.2.
    const double t = media()->currentTime();
    tap(Key::Right);
    EXPECT_NEAR(media()->currentTime(), t + 5, 0.2);
    // The repeats and the press after them arrive in one tick. Together they are 41 steps of 5 s,
    // or 205 s, more than the whole 120 s clip, so the position has to stop at 0 wherever it
    // began.
    for (int i = 0; i < 40; ++i) {  // held: the platform repeats it
        engine.input().repeatKey(Key::Left);
    }
    engine.input().pressKey(Key::Left);
    tick();
    engine.input().releaseKey(Key::Left);
    tick();
    EXPECT_NEAR(media()->currentTime(), 0, 0.2) << "every repeat seeks, clamped at the start";

    // One step is 10: down from 100 to 90, up to 100 again, and the second Up changes nothing.
    tap(Key::Down);
    EXPECT_DOUBLE_EQ(backend->volume(), 90);
    tap(Key::Up);
    tap(Key::Up);
    EXPECT_DOUBLE_EQ(backend->volume(), 100) << "100 % at most";
}

TEST_F(LocalKeys, ArrowsAModeTakesAreLeftToIt) {
    start();
    // Answering All gives the four arrows to the screen's mode, so the taps below must neither
    // seek nor change the volume.
    keys->arrowsTaken = [] { return PlayerHotkeys::Arrows::All; };
    const double t = media()->currentTime();
    tap(Key::Right);
    tap(Key::Up);
    EXPECT_NEAR(media()->currentTime(), t, 0.2);
    EXPECT_DOUBLE_EQ(backend->volume(), 100);
    // What the arrows do is the mode's; other readers see them again.
    tick();
    engine.input().pressKey(Key::Left);
    // The key is still held during this tick, so another reader must find it down.
    tick();
    EXPECT_TRUE(engine.input().keyDown(Key::Left));
    engine.input().releaseKey(Key::Left);
    tap(Key::Space);
    EXPECT_FALSE(media()->isPlaying()) << "the other keys still work";
}

}  // namespace
