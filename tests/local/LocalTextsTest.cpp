// The local player's own texts: in the shipped table in every language, shown
// through the language component so they follow a change of language, and
// fitting their buttons and captions in every language.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "LocalFixtures.h"
#include "app/VyrSpaceConfig.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "i18n/VyrSpaceLanguage.h"
#include "local/LocalResumeCtrl.h"
#include "local/LocalSubtitles.h"
#include "local/LocalTexts.h"
#include "local/LocalTrackMenu.h"
#include "local/PlaylistVideoInfoCtrl.h"
#include "local/VyrPlayerUIManager.h"
#include "local/VyrPlaylistUI.h"

namespace localtest {
namespace {

using engine::media::StereoLayout;
using engine::ui::Text;

// The members are public because the functions in kLabels, which stand outside the class, reach
// the screen's parts through a reference to the fixture.
class LocalTextsTest : public LocalSceneTest {
public:
    TempDir folder;
    VyrPlayerUIManager* ui = nullptr;
    LocalResumeCtrl* resume = nullptr;
    LocalTrackMenu* tracks = nullptr;
    VyrPlaylistUI* playlist = nullptr;
    engine::SceneObject* entry = nullptr;

    void start() {
        startScene(folder.str());
        ui = engine.findObjectOfType<VyrPlayerUIManager>();
        resume = engine.findObjectOfType<LocalResumeCtrl>();
        tracks = engine.findObjectOfType<LocalTrackMenu>();
        playlist = engine.findObjectOfType<VyrPlaylistUI>(true);
        ASSERT_TRUE(ui && resume && tracks && playlist);
        // Column() and the tests use language() without a check, so its absence has to be caught
        // here.
        ASSERT_TRUE(language());
        // A playlist entry, for its watched mark.
        entry = engine.resources().instantiate(PlaylistVideoInfoCtrl::kTemplatePath,
                                               &playlist->ContentPlaylist->object());
        ASSERT_TRUE(entry);
        // Every panel with a label up, so each label is laid out.
        resume->Panel_Resume->setActive(true);
        tracks->Panel_Tracks->setActive(true);
        entry->find("Thumbnail/Panel_Watched")->setActive(true);
        tick();
    }
    VyrSpaceLanguage* language() const { return VyrSpaceConfig::instance()->m_Language.get(); }
    // Gives an empty string for an ID that has no row, so a comparison with a label that shows
    // text fails instead of crashing.
    std::string Column(int id, const char* code) const {
        for (const DataLanguage& row : language()->m_languageInfo.language)
            if (row.ID == id) return row.column(code);
        return "";
    }
    // Copies the current format and replaces the layout alone, so ApplyFormat() sees no other
    // change.
    engine::media::VideoFormat Layout(StereoLayout layout) const {
        engine::media::VideoFormat f = ui->m_Format;
        f.layout = layout;
        return f;
    }
    // Works for buttons that have a child named "Text" with a Text component; neither lookup is
    // checked.
    static Text* TextOf(engine::ui::Button* b) { return b->object().find("Text")->getComponent<Text>(); }
};

// A label of the screen and the ID it shows.
struct Label {
    const char* name;
    std::function<Text*(LocalTextsTest&)> text;
    int id;
};

// The entry for the layout button expects the Mono text, so the table matches the screen only
// while no other layout has been applied. The fitting test applies others, but takes just the
// widths from here and not the IDs.
const Label kLabels[] = {
    {"DomeModeButton", [](LocalTextsTest& t) { return t.TextOf(t.ui->Buttons_RenderModes.back().get()); },
     LocalTexts::kDomeMode},
    {"LayoutButton", [](LocalTextsTest& t) { return t.ui->Text_Layout.get(); }, LocalTexts::kLayoutMono},
    {"SwapEyesButton", [](LocalTextsTest& t) { return t.TextOf(t.ui->Button_SwapEyes.get()); }, LocalTexts::kSwapEyes},
    {"StartOverButton", [](LocalTextsTest& t) { return t.TextOf(t.resume->Button_StartOver.get()); },
     LocalTexts::kStartOver},
    {"TracksButton", [](LocalTextsTest& t) { return t.TextOf(t.tracks->Button_Tracks.get()); }, LocalTexts::kTracks},
    {"AudioCaption", [](LocalTextsTest& t) { return t.tracks->Panel_Tracks->find("Text_Audio")->getComponent<Text>(); },
     LocalTexts::kAudio},
    {"SubtitlesCaption",
     [](LocalTextsTest& t) { return t.tracks->Panel_Tracks->find("Text_Subtitles")->getComponent<Text>(); },
     LocalTexts::kSubtitles},
    {"WatchedMark",
     [](LocalTextsTest& t) { return t.entry->find("Thumbnail/Panel_Watched/Text")->getComponent<Text>(); },
     LocalTexts::kWatched},
};

TEST_F(LocalTextsTest, EveryTextIsInTheShippedTableInEveryLanguage) {
    start();
    const RootDataLanguage& table = language()->m_languageInfo;
    // Without this check an unloaded table would show up only as a missing first ID.
    ASSERT_FALSE(table.language.empty());
    for (int id : LocalTexts::kAll) {
        const DataLanguage* row = nullptr;
        for (const DataLanguage& r : table.language)
            if (r.ID == id) row = &r;
        ASSERT_TRUE(row) << "ID " << id;
        // Every language fills the same places.
        auto places = [](const std::string& text) {
            // Collects the placeholders in a fixed order, whatever their order in the text: "{1}
            // of {0}" and "{0}: {1}" both give "{0}{1}". A language may thus rearrange its
            // sentence, but may not drop or add a value.
            std::string found;
            for (const char* p : {"{0}", "{1}", "{2}"})
                if (text.find(p) != std::string::npos) found += p;
            return found;
        };
        for (const char* code : VyrSpaceLanguage::kCodes) {
            EXPECT_FALSE(row->column(code).empty()) << "ID " << id << " " << code;
            EXPECT_EQ(places(row->column(code)), places(row->en)) << "ID " << id << " " << code;
        }
    }
}

TEST_F(LocalTextsTest, EveryLabelFollowsTheLanguage) {
    start();
    for (const char* code : {"en", "ru", "zh", "ko"}) {
        language()->m_languageType = code;
        // The labels take up a new language during a frame, so they are read only after the tick.
        tick();
        for (const Label& l : kLabels) EXPECT_EQ(l.text(*this)->text(), Column(l.id, code)) << l.name << " " << code;
    }
    language()->m_languageType = "en";
    tick();
    // The loop compares the labels with the table; these two fixed texts also catch a row holding
    // the wrong words, which the loop would accept.
    EXPECT_EQ(ui->Text_Layout->text(), "Mono");
    EXPECT_EQ(TextOf(ui->Button_SwapEyes.get())->text(), "Swap eyes");
}

TEST_F(LocalTextsTest, TheLayoutCaptionFollowsTheLayoutAndTheLanguage) {
    start();
    language()->m_languageType = "en";
    ui->ApplyFormat(Layout(StereoLayout::TopBottom));
    tick();
    EXPECT_EQ(ui->Text_Layout->text(), "Top-bottom");
    language()->m_languageType = "es";
    // ApplyFormat() is not called again before this tick, so the caption has to follow the
    // language by itself.
    tick();
    EXPECT_EQ(ui->Text_Layout->text(), Column(LocalTexts::kLayoutTopBottom, "es"));
    ui->ApplyFormat(Layout(StereoLayout::SideBySide));
    tick();
    EXPECT_EQ(ui->Text_Layout->text(), "Lado a lado");
}

TEST_F(LocalTextsTest, TheEmptyListNamesTheFoldersInTheLanguage) {
    start();
    language()->m_languageType = "en";
    // The status text appears only once the empty folder has been looked through, hence the wait
    // instead of a fixed number of frames.
    ASSERT_TRUE(tickUntil([&] { return playlist->Text_Status->text().find("Looked in:") != std::string::npos; }, 600));
    EXPECT_NE(playlist->Text_Status->text().find(folder.str()), std::string::npos);
    language()->m_languageType = "vi";
    // The whole status is put together again in the new language, and the folder's path has to
    // survive that.
    ASSERT_TRUE(tickUntil([&] { return playlist->Text_Status->text().find("Đã tìm trong:") != std::string::npos; },
                          600));
    EXPECT_NE(playlist->Text_Status->text().find(folder.str()), std::string::npos);
}

TEST_F(LocalTextsTest, TrackTextsAreInTheLanguage) {
    start();
    language()->m_languageType = "ru";
    // The track has nothing but an ID, so its label falls back to the word for track and that ID.
    // No tick is needed in this test: Label() and PromptText() read the language when they are
    // called.
    engine::media::MediaTrack unnamed;
    unnamed.id = "2";
    EXPECT_EQ(LocalTrackMenu::Label(unnamed), "Дорожка 2");
    EXPECT_EQ(LocalResumeCtrl::PromptText(754), "Продолжить с 12:34");
    language()->m_languageType = "en";
    EXPECT_EQ(LocalTrackMenu::Label(unnamed), "Track 2");
    EXPECT_EQ(LocalResumeCtrl::PromptText(754), "Resume from 12:34");
}

// Why a subtitle file is not used, in each language, with its name and sizes filled in.
TEST_F(LocalTextsTest, SubtitleRefusalsAreInTheLanguage) {
    start();
    // One byte over 9 MiB makes the rounding visible: the size is rounded up and shown as 10 MB,
    // so a file just over the limit cannot appear to be equal to it.
    const SubtitleRefusal big{"movie.en.srt", SubtitleRefusal::Why::TooLarge, 9 * LocalSubtitles::kMiB + 1};
    const SubtitleRefusal cases[] = {{"movie.srt", SubtitleRefusal::Why::NotARegularFile},
                                     big,
                                     {"movie.srt", SubtitleRefusal::Why::Unreadable},
                                     {"movie.srt", SubtitleRefusal::Why::NotText}};
    for (const char* code : VyrSpaceLanguage::kCodes) {
        language()->m_languageType = code;
        for (const SubtitleRefusal& r : cases) {
            const std::string text = LocalSubtitles::RefusalText(r);
            EXPECT_NE(text.find(r.name), std::string::npos) << code << ": " << text;
            // A brace left in the text would mean a placeholder that was never filled.
            EXPECT_EQ(text.find('{'), std::string::npos) << code << ": " << text;
        }
        // English is left out because there the text is the same by design. For the other
        // languages, being equal would mean the message fell back to English.
        if (std::string(code) != "en")
            EXPECT_NE(LocalSubtitles::RefusalText(cases[3]), "movie.srt: not a text file") << code;
    }
    language()->m_languageType = "ru";
    EXPECT_EQ(LocalSubtitles::RefusalText(big), "movie.en.srt: слишком большой (10 МБ, не более 4 МБ)");
    EXPECT_EQ(LocalSubtitles::RefusalText(cases[3]), "movie.srt: не текстовый файл");
    // The log stays in English.
    EXPECT_EQ(LocalSubtitles::RefusalLogText(cases[3]), "movie.srt: not a text file");
    language()->m_languageType = "en";
    EXPECT_EQ(LocalSubtitles::RefusalText(big), "movie.en.srt: too large (10 MB, at most 4 MB)");
}

TEST_F(LocalTextsTest, EveryLabelFitsItsPlaceInEveryLanguage) {
    start();
    Text* prompt = resume->Text_Resume.get();
    for (const char* code : VyrSpaceLanguage::kCodes) {
        language()->m_languageType = code;
        // The layout button's caption changes with the layout, so each of the three has to be
        // measured in each language; the longest one differs between languages.
        for (StereoLayout layout : {StereoLayout::Mono, StereoLayout::SideBySide, StereoLayout::TopBottom}) {
            ui->ApplyFormat(Layout(layout));
            // The longest prompt: hours.
            prompt->setText(LocalResumeCtrl::PromptText(36000 - 1));
            // The tick comes after the language, layout and prompt are set, so that the widths
            // below belong to the new texts. The prompt's 35999 seconds read 9:59:59.
            tick();
            // Compares the width the text needs with the width its rectangle has. The half unit
            // absorbs rounding in the glyph widths.
            EXPECT_LE(prompt->preferredWidth(), prompt->rectTransform().rect().width + 0.5f)
                << code << ": \"" << prompt->text() << "\"";
            for (const Label& l : kLabels) {
                Text* t = l.text(*this);
                EXPECT_LE(t->preferredWidth(), t->rectTransform().rect().width + 0.5f)
                    << l.name << " " << code << ": \"" << t->text() << "\"";
            }
        }
    }
}

}  // namespace
}  // namespace localtest
