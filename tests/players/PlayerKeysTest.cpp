// The desktop player keys on the film screen, by their effect on the film:
// play/pause, seeks, volume and mute as the decoder receives them, the note
// on screen, the help overlay; and the texts of both in every language.
#include <gtest/gtest.h>

#include "app/GameSceneManager.h"
#include "engine/core/Scene.h"
#include "engine/media/MediaSettings.h"
#include "engine/ui/Text.h"
#include "i18n/LanguageData.h"
#include "players/PlayerHotkeys.h"
#include "tests/players/PlayerFixture.h"

using namespace playertest;
using engine::Key;

namespace {

class FilmKeys : public PlayerSceneTest {
protected:
    engine::media::ScopedMediaSettings level{engine::media::MediaSettings{}};
    // The release and its tick matter as much as the press: without them a second tap of the same
    // key wouldn't be a new press. A tap therefore costs two frames of film time.
    void tap(Key k) {
        engine.input().pressKey(k);
        tick();
        engine.input().releaseKey(k);
        tick();
    }
    PlayerHotkeys* keys() { return film->object().getComponent<PlayerHotkeys>(); }
    // Text 904 must hold the placeholder {0}, three characters long: if find fails, replace throws
    // out_of_range.
    std::string Volume(int percent) {
        std::string t = Text(904);
        return t.replace(t.find("{0}"), 3, std::to_string(percent));
    }
};

TEST_F(FilmKeys, TheKeyTableDrivesTheFilm) {
    engine::media::MediaScript script;
    script.duration = 600;
    StartFilm(Video("f9", 2, 1, "https://cdn.test/f9.mp4", "", "Night"), script);
    ASSERT_TRUE(tickUntil([&] { return film->isPlaying(); }, 120));
    ASSERT_TRUE(keys());
    // At 60 frames a second this brings the film some 10 s in, so that the net step back of 5 s
    // below stays clear of the start.
    frames(600);

    tap(Key::Space);
    EXPECT_FALSE(film->isPlaying());
    EXPECT_EQ(keys()->noteText(), Text(901));
    EXPECT_TRUE(film->isPanelShown());
    tap(Key::Space);
    EXPECT_TRUE(film->isPlaying());
    EXPECT_EQ(keys()->noteText(), Text(900));

    // Right adds 5 and the two Lefts take 10 off, which leaves before - 5. The film runs on during
    // the taps, two frames each, so the tolerances leave room for that: six frames are 0.1 s.
    const double before = film->m_Player()->currentTime();
    tap(Key::Right);
    EXPECT_NEAR(film->m_Player()->currentTime(), before + 5, 0.2);
    EXPECT_EQ(keys()->noteText(), Text(902));
    tap(Key::Left);
    tap(Key::Left);
    EXPECT_NEAR(film->m_Player()->currentTime(), before - 5, 0.3);
    EXPECT_EQ(keys()->noteText(), Text(903));

    // The steps are 10 each from a start at 100: 80 after two Downs, 90 after the Up.
    tap(Key::Down);
    tap(Key::Down);
    EXPECT_DOUBLE_EQ(backend->volume(), 80);
    EXPECT_EQ(keys()->noteText(), Volume(80));
    tap(Key::Up);
    EXPECT_DOUBLE_EQ(backend->volume(), 90);
    tap(Key::M);
    EXPECT_TRUE(backend->muted());
    EXPECT_EQ(keys()->noteText(), Text(905));
    tap(Key::M);
    EXPECT_FALSE(backend->muted());
    // The unmute note also names the volume, and 90 shows that muting left the level as it was.
    EXPECT_EQ(keys()->noteText(), Text(906) + " \u00B7 " + Volume(90));

    tap(Key::F);
    EXPECT_EQ(keys()->noteText(), Text(909)) << "no window in this test";

    // The note goes after its time.
    frames(int((PlayerHotkeys::kNoteSeconds + PlayerHotkeys::kNoteFade) * 60) + 2);
    EXPECT_EQ(keys()->noteText(), "");
}

TEST_F(FilmKeys, TheHelpAnswersEscapeItselfThenEscapeLeaves) {
    StartFilm(Video("f9", 2, 1, "https://cdn.test/f9.mp4"));
    frames(5);
    tap(Key::F1);
    ASSERT_TRUE(keys()->isHelpShown());
    // Keys listed, digits listed with their commands.
    std::vector<std::string> texts;
    for (auto* t : keys()->overlay()->getComponentsInChildren<engine::ui::Text>()) texts.push_back(t->text());
    for (const std::string& s : {Text(911), Text(912), Text(913), std::string("F1  ?"), Text(927), std::string("9")})
        EXPECT_NE(std::find(texts.begin(), texts.end(), s), texts.end()) << s;
    // Playback may or may not have begun after five frames, so Space is judged against the state
    // just before it.
    const bool playing = film->isPlaying();
    tap(Key::Space);
    EXPECT_EQ(film->isPlaying(), playing) << "the open help takes the keys";

    tap(Key::Escape);
    EXPECT_FALSE(keys()->isHelpShown());
    // These frames give a scene change time to show, had Escape also reached the film screen.
    frames(2);
    EXPECT_EQ(GameSceneManager::loadingSceneName, "") << "that Escape only closed the help";
    // The question mark comes in as typed text, not as a key press, and toggles the help: the
    // first opens it, the second closes it.
    engine.input().addText("?");
    tick();
    EXPECT_TRUE(keys()->isHelpShown());
    engine.input().addText("?");
    tick();
    EXPECT_FALSE(keys()->isHelpShown());
    frames(2);
    tap(Key::Escape);
    frames(2);
    EXPECT_EQ(GameSceneManager::loadingSceneName, "VyrSpace") << "Escape is back again";
}

TEST_F(FilmKeys, EveryLabelOfTheHelpFitsItsPlaceInEveryLanguage) {
    StartFilm(Video("f9", 2, 1, "https://cdn.test/f9.mp4"));
    frames(2);
    VyrSpaceLanguage* language = VyrSpaceConfig::instance()->m_Language.get();
    ASSERT_TRUE(language);
    // The film's keys, then the feed's (arrows and pages mean previous / next video, the wheel too).
    for (int screen = 0; screen < 2; ++screen)
        for (const char* code : VyrSpaceLanguage::kCodes) {
            // These hooks are set on the same component and not taken back, so the film's own pass
            // has to come first.
            if (screen == 1) {
                keys()->arrowsTaken = [] { return PlayerHotkeys::Arrows::UpDown; };
                keys()->takenArrowsText = keys()->stepText = 919;
                keys()->stepItem = [](int) {};
                keys()->wheelSteps = true;
            }
            language->m_languageType = code;
            keys()->ShowHelp(true);
            tick();
            int labels = 0;
            for (auto* t : keys()->overlay()->getComponentsInChildren<engine::ui::Text>()) {
                if (t->text().empty()) continue;
                ++labels;
                EXPECT_LE(t->preferredWidth(), t->rectTransform().rect().width + 0.5f)
                    << code << ": \"" << t->text() << "\"";
            }
            // Without a lower bound the width check would pass on an overlay with no labels at
            // all.
            EXPECT_GE(labels, 40) << code;
            keys()->ShowHelp(false);
            tick();
        }
}

class PlayerKeyTexts : public vyrtest::EngineTest {};

TEST_F(PlayerKeyTexts, EveryTextOfTheNotesAndTheHelpIsInAllEightLanguages) {
    RootDataLanguage table = LanguageData::GetDataLanguageInfo();
    for (int id : PlayerHotkeys::TextIds()) {
        const DataLanguage* row = nullptr;
        int rows = 0;
        // Counts instead of stopping at the first match, so a duplicate id gives 2 and fails like
        // a lacking one with 0; the assertion also keeps a null row from being used below.
        for (const DataLanguage& r : table.language)
            if (r.ID == id) row = &r, ++rows;
        ASSERT_EQ(rows, 1) << "id " << id;
        for (const char* code : VyrSpaceLanguage::kCodes)
            EXPECT_FALSE(row->column(code).empty()) << "id " << id << " lacks " << code;
    }
}

}  // namespace
