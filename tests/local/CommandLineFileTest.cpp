// "vyrspace clip.mp4": the program starts as the system service would launch
// it with a local file, and the local player plays the clip.
#include <gtest/gtest.h>

#include "LocalFixtures.h"
#include "app/CommandLine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/media/MediaSettings.h"
#include "local/VyrPlayerUIManager.h"
#include "players/PlayerHotkeys.h"

#include <filesystem>

namespace {

// The settings member lives as long as the test, so each player the test opens runs without audio
// output and needs no sound device.
class CommandLineFile : public vyrtest::AppTest {
protected:
    // Built by a lambda called on the spot, because only audioOutput departs from the defaults.
    engine::media::ScopedMediaSettings quiet{[] {
        engine::media::MediaSettings s;
        s.audioOutput = false;
        return s;
    }()};
};

TEST_F(CommandLineFile, TheLocalPlayerOpensAndPlaysTheFile) {
    const localtest::Clips& clips = localtest::Clips::get();
    ASSERT_TRUE(clips.ok);
    // The lookup passed last answers null to whatever it is asked, so nothing from outside the
    // arguments and the current settings takes part in the parse.
    app::ParseResult parsed = app::ParseCommandLine({"--server-url", "https://127.0.0.1:9/", clips.twoSeconds},
                                                    app::AppSettings::Current(), [](const char*) { return nullptr; });
    ASSERT_TRUE(parsed.ok) << parsed.error;

    // The test loads only the start scene. Arriving in VyrPlayerLocal therefore shows that the
    // parsed file was handed over and that the start scene acted on it.
    ASSERT_TRUE(engine.scenes().loadScene("VyrSpace"));
    ASSERT_TRUE(tickUntilReal([&] { return engine.activeScene().name() == "VyrPlayerLocal"; }, 20));
    VyrPlayerUIManager* ui = engine.findObjectOfType<VyrPlayerUIManager>();
    ASSERT_TRUE(ui && ui->m_Player);
    EXPECT_EQ(ui->m_Player->mediaPath(), clips.twoSeconds);
    // The clock has to pass 0.2 as well, since isPlaying alone would not show that the two-second
    // clip moves on.
    ASSERT_TRUE(tickUntilReal([&] { return ui->m_Player->isPlaying() && ui->m_Player->currentTime() > 0.2; }, 20))
        << "the clip plays";
    // A plain 160x90 picture gives no hint of stereo or panorama, so the screen stays in mode 0,
    // the flat display.
    EXPECT_EQ(ui->RenderModeIndex, 0);
}

TEST_F(CommandLineFile, PageDownAndPageUpGoThroughTheFilesGiven) {
    const localtest::Clips& clips = localtest::Clips::get();
    ASSERT_TRUE(clips.ok);
    localtest::TempDir dir;
    const std::string second = (dir.path() / "second clip.mp4").string();
    // A copy gives a second path with playable content, and the space in its name checks that the
    // path arrives in one piece.
    std::filesystem::copy_file(clips.twoSeconds, second);
    app::ParseResult parsed = app::ParseCommandLine({"--server-url", "https://127.0.0.1:9/", clips.twoSeconds, second},
                                                    app::AppSettings::Current(), [](const char*) { return nullptr; });
    ASSERT_TRUE(parsed.ok) << parsed.error;
    ASSERT_TRUE(engine.scenes().loadScene("VyrSpace"));
    ASSERT_TRUE(tickUntilReal([&] { return engine.activeScene().name() == "VyrPlayerLocal"; }, 20));
    VyrPlayerUIManager* ui = engine.findObjectOfType<VyrPlayerUIManager>();
    ASSERT_TRUE(ui);
    auto* keys = ui->object().getComponent<PlayerHotkeys>();
    ASSERT_TRUE(keys);
    // Press and release each get a tick of their own, so two taps of the same key in a row count
    // as two presses.
    auto tap = [&](engine::Key k) {
        engine.input().pressKey(k);
        tick();
        engine.input().releaseKey(k);
        tick();
    };
    EXPECT_EQ(ui->m_Player->mediaPath(), clips.twoSeconds);
    tap(engine::Key::PageDown);
    EXPECT_EQ(ui->m_Player->mediaPath(), second);
    // The note shows the position, the count and the file name without its folder.
    EXPECT_EQ(keys->noteText(), "2 / 2  second clip.mp4");
    ASSERT_TRUE(tickUntilReal([&] { return ui->m_Player->isPlaying() && ui->m_Player->currentTime() > 0.1; }, 20));
    tap(engine::Key::PageDown);
    EXPECT_EQ(ui->m_Player->mediaPath(), second) << "the last stays";
    // One PageUp is enough to get back, so the PageDown at the end of the list was not counted
    // past it.
    tap(engine::Key::PageUp);
    EXPECT_EQ(ui->m_Player->mediaPath(), clips.twoSeconds);
}

}  // namespace
