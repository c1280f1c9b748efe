// "vyrspace clip.mp4": the program starts as the system service would launch
// it with a local file, and the local player plays the clip.
#include <gtest/gtest.h>

#include "LocalFixtures.h"
#include "app/CommandLine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/media/MediaSettings.h"
#include "local/VyrPlayerUIManager.h"

namespace {

class CommandLineFile : public vyrtest::AppTest {
protected:
    engine::media::ScopedMediaSettings quiet{[] {
        engine::media::MediaSettings s;
        s.audioOutput = false;
        return s;
    }()};
};

TEST_F(CommandLineFile, TheLocalPlayerOpensAndPlaysTheFile) {
    const localtest::Clips& clips = localtest::Clips::get();
    ASSERT_TRUE(clips.ok);
    app::ParseResult parsed = app::ParseCommandLine({"--server-url", "https://127.0.0.1:9/", clips.twoSeconds},
                                                    app::AppSettings::Current(), [](const char*) { return nullptr; });
    ASSERT_TRUE(parsed.ok) << parsed.error;

    ASSERT_TRUE(engine.scenes().loadScene("VyrSpace"));
    ASSERT_TRUE(tickUntilReal([&] { return engine.activeScene().name() == "VyrPlayerLocal"; }, 20));
    VyrPlayerUIManager* ui = engine.findObjectOfType<VyrPlayerUIManager>();
    ASSERT_TRUE(ui && ui->m_Player);
    EXPECT_EQ(ui->m_Player->mediaPath(), clips.twoSeconds);
    ASSERT_TRUE(tickUntilReal([&] { return ui->m_Player->isPlaying() && ui->m_Player->currentTime() > 0.2; }, 20))
        << "the clip plays";
    EXPECT_EQ(ui->RenderModeIndex, 0);
}

}  // namespace
