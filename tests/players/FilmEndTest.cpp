// The film's end on the scripted playback backend: the panel comes up on the
// last picture and stays, its play button starts over from the beginning,
// and the time label follows a seek at once, also while paused.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "players/PlayerFixture.h"

namespace {

using engine::media::MediaScript;
using playertest::Video;

class FilmEndTest : public playertest::PlayerSceneTest {
protected:
    void PlayToTheEnd() {
        StartFilm(Video("f010", 2, 1, "https://cdn.test/f010.mp4", "", "Night"), MediaScript{.duration = 10});
        ASSERT_TRUE(tickUntil([&] { return film->m_Player()->isFinished(); }, 60 * 15)) << "plays to its end";
    }
};

TEST_F(FilmEndTest, ThePanelShowsAtTheEndAndStays) {
    PlayToTheEnd();
    tick();
    EXPECT_TRUE(film->isPanelShown()) << "the panel comes up on the last picture";
    Advance(FilmPlayer::kPanelSeconds + 1);
    EXPECT_TRUE(film->isPanelShown()) << "and is not timed out while the film is over";
    EXPECT_EQ(film->Text_PlayTimeDuration->text(), "00:00:10 / 00:00:10");
    EXPECT_FLOAT_EQ(film->Slider_PlayProgress->value(), 1.0f);
    // Minimise still hides it.
    film->Button_Minimize->press();
    EXPECT_FALSE(film->isPanelShown());
}

TEST_F(FilmEndTest, PlayAtTheEndStartsOverFromTheBeginning) {
    PlayToTheEnd();
    tick();
    film->Button_PlayVideo->press();
    frames(2);
    EXPECT_TRUE(film->isPlaying());
    EXPECT_LT(film->m_Player()->currentTime(), 0.5);
    Advance(1.0);
    EXPECT_TRUE(film->isPlaying());
    EXPECT_NEAR(film->m_Player()->currentTime(), 1.0, 0.2);
    EXPECT_EQ(film->Text_PlayTimeDuration->text(), "00:00:01 / 00:00:10");
    // Playing again, the panel times out as usual.
    Advance(FilmPlayer::kPanelSeconds + 0.5);
    EXPECT_FALSE(film->isPanelShown());
}

TEST_F(FilmEndTest, TheTimeFollowsASeekAtOnceWhilePaused) {
    StartFilm(Video("f011", 2, 1, "https://cdn.test/f011.mp4"), MediaScript{.duration = 7200});
    frames(2);
    film->Button_PlayVideo->press();  // pause
    frames(2);
    ASSERT_FALSE(film->isPlaying());
    film->m_Player()->seek(3725);
    tick();  // the same frame's late update
    EXPECT_EQ(film->Text_PlayTimeDuration->text(), "01:02:05 / 02:00:00");
    EXPECT_NEAR(film->Slider_PlayProgress->value(), 3725.0f / 7200.0f, 1e-4f);
    frames(10);
    EXPECT_FALSE(film->isPlaying()) << "a seek does not resume";
    EXPECT_EQ(film->Text_PlayTimeDuration->text(), "01:02:05 / 02:00:00");
}

}  // namespace
