// Subtitle files beside a video (same name, a language between, text only,
// bounded in size) and the track menu: options from the player's track
// list, a choice sent to the player and remembered for the file.
#include <gtest/gtest.h>

#include <fstream>

#include "LocalFixtures.h"
#include "app/VyrSpaceConfig.h"
#include "engine/core/Engine.h"
#include "i18n/VyrSpaceLanguage.h"
#include "local/DataLocalVideos.h"
#include "local/LocalSubtitles.h"
#include "local/LocalTrackMenu.h"
#include "local/VyrPlayerUIManager.h"

namespace localtest {
namespace {

using engine::media::MediaTrack;
using engine::media::TrackKind;

// Binary mode puts the given bytes on disk unchanged, which the cases with zero and non-ASCII
// bytes need. The stream is a temporary, so the file is flushed and closed when the statement ends
// and a scan on the next line reads it whole.
void Write(const std::string& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

// Good and bad candidates share one folder, and both result lists are compared whole. A file that
// lands in the wrong list, is missed, or comes in another order therefore fails the test.
TEST(LocalSubtitlesTest, FindsTheVideosOwnSubtitleFilesAndRefusesBadOnes) {
    TempDir dir;
    const std::string video = dir.touch("movie.mp4");
    const std::string srt = "1\n00:00:00,000 --> 00:00:02,000\nHello\n";
    Write(dir.str() + "/movie.srt", srt);
    Write(dir.str() + "/movie.en.srt", srt);
    // Three variations in one accepted file: an upper-case extension, a language with a region,
    // and a UTF-8 byte order mark before the text. The language is reported with its case kept.
    Write(dir.str() + "/movie.pt-BR.ASS", "\xEF\xBB\xBF[Script Info]\n");
    Write(dir.str() + "/movie.fr.vtt", "WEBVTT\n\n00:00.000 --> 00:02.000\nBonjour\n");
    Write(dir.str() + "/movies.srt", srt);        // another name
    Write(dir.str() + "/movie.en.srt.bak", srt);  // not a subtitle file
    // The length is given because the literal starts with a zero byte; without it the string would
    // end there and the file would be empty.
    Write(dir.str() + "/movie.bin.srt", std::string("\x00\x01\x02\xff", 4));
    // 0xE9 opens a multi-byte sequence in UTF-8, and the newline after it cannot continue one, so
    // this is not valid UTF-8.
    Write(dir.str() + "/movie.latin1.srt", "caf\xe9\n");
    Write(dir.str() + "/movie.big.srt", std::string(LocalSubtitles::kMaxBytes + 1, 'a'));
    std::filesystem::create_directory(dir.str() + "/movie.dir.srt");

    SubtitleScan scan = LocalSubtitles::FindSubtitles(video);
    std::vector<std::pair<std::string, std::string>> found;
    // Only the file name is kept, since the temporary folder's path is not known to the expected
    // list.
    for (const auto& f : scan.files) found.emplace_back(std::filesystem::path(f.path).filename().string(), f.language);
    // Names come in byte order, so "movie.srt" is last: after "movie." the letters run e, f, p, s.
    // The two names that do not qualify, "movies.srt" and "movie.en.srt.bak", appear in neither
    // list.
    EXPECT_EQ(found,
              (std::vector<std::pair<std::string, std::string>>{
                  {"movie.en.srt", "en"}, {"movie.fr.vtt", "fr"}, {"movie.pt-BR.ASS", "pt-BR"}, {"movie.srt", ""}}));
    std::vector<std::string> refused;
    for (const SubtitleRefusal& r : scan.refused) refused.push_back(LocalSubtitles::RefusalLogText(r));
    // Sizes round up: one byte over the limit is over it.
    EXPECT_EQ(refused, (std::vector<std::string>{"movie.big.srt: too large (5 MB, at most 4 MB)",
                                                 "movie.bin.srt: not a text file", "movie.dir.srt: not a regular file",
                                                 "movie.latin1.srt: not a text file"}));
}

// Drives the track menu of a running player scene against the test backend. A test calls start()
// first, then open(), because open() uses the ui pointer that start() looks up.
class TrackMenuTest : public LocalSceneTest {
protected:
    TrackMenuTest() {
        engine.scenes().registerScene({"Empty", [](engine::Engine&) {}, {}});
    }
    // Looks ui and menu up anew on each call, as pointers from an earlier scene must not be used
    // in the next one. A failed ASSERT here returns from start() only, not from the test.
    void start() {
        startScene(folder.str());
        ui = engine.findObjectOfType<VyrPlayerUIManager>();
        menu = engine.findObjectOfType<LocalTrackMenu>();
        ASSERT_TRUE(ui && menu);
        // The menu's texts below are the English ones, whatever the machine's language.
        VyrSpaceConfig::instance()->m_Language->m_languageType = "en";
        tick();
    }
    // The media's own tracks are known before the files beside it are added.
    void open() {
        // Ids are counted per kind: audio and subtitle tracks both have a "1". A subtitle file
        // added later therefore becomes subtitle "2".
        backend->setTracks({{TrackKind::Audio, "1", "Stereo", "en", false, true},
                            {TrackKind::Audio, "2", "Commentary", "en", false, false},
                            {TrackKind::Subtitle, "1", "", "de", false, false}});
        ui->SetMediaPlayerState(video, 1, true, true);
        frames(2);
    }
    // Options are named by kind and track id, as in "Audio_2", with "Subtitle_no" for none. Null
    // means that neither list holds the name, which lets a test poll until an option appears.
    engine::ui::Button* option(const std::string& name) {
        for (engine::SceneObject* list : {menu->Content_Audio.get(), menu->Content_Subtitles.get()})
            if (engine::SceneObject* o = list->find(name)) return o->getComponent<engine::ui::Button>();
        return nullptr;
    }

    // Must stay declared above video, whose initialiser creates a file in this folder; members are
    // initialised in order of declaration.
    TempDir folder;
    std::string video = folder.touch("movie.mp4");
    VyrPlayerUIManager* ui = nullptr;
    LocalTrackMenu* menu = nullptr;
};

TEST_F(TrackMenuTest, OffersTheTracksAddsTheFilesBesideAndRemembersTheChoice) {
    Write(folder.str() + "/movie.en.srt", "1\n00:00:00,000 --> 00:00:02,000\nHello\n");
    Write(folder.str() + "/movie.bin.srt", std::string("\x00\x01", 2));
    start();
    open();
    // Subtitle 2 is the file beside the video, so its option shows that the scan, the adding and
    // the menu's refill are done. The checks below depend on that.
    ASSERT_TRUE(tickUntilReal([&] { return option("Subtitle_2") != nullptr; }, 10));
    const auto& calls = backend->calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "sub-add " + folder.str() + "/movie.en.srt"), calls.end());
    EXPECT_EQ(menu->Text_TrackNote->text(), "Not used: movie.bin.srt: not a text file");
    EXPECT_TRUE(log.contains("subtitle file refused: movie.bin.srt: not a text file"));
    ASSERT_TRUE(option("Audio_1") && option("Audio_2") && option("Subtitle_no") && option("Subtitle_1"));

    menu->Button_Tracks->press();
    EXPECT_TRUE(menu->Panel_Tracks->activeSelf());
    // Drops the calls made while loading, so the exact comparison below sees just the two choices,
    // in the order pressed.
    backend->clearCalls();
    option("Audio_2")->press();
    option("Subtitle_2")->press();
    tick();
    EXPECT_EQ(backend->calls(), (std::vector<std::string>{"track audio 2", "track sub 2"}));

    engine.scenes().loadScene("Empty");
    tick();
    start();
    open();
    // No option is pressed in this second run. Subtitle 2 exists only once the file has been added
    // again, so the test waits for that choice; the audio choice is one of the media's own tracks
    // and is expected by then.
    ASSERT_TRUE(tickUntilReal(
        [&] {
            const auto& c = backend->calls();
            return std::find(c.begin(), c.end(), "track sub 2") != c.end();
        },
        10));
    const auto& again = backend->calls();
    EXPECT_NE(std::find(again.begin(), again.end(), "track audio 2"), again.end());
}

// The subtitle line moves between two places: the backend draws it in a plain picture, the menu's
// own text shows it in a stereo one. Side by side, each eye sees half of the frame, so a line
// centred in it would be cut in two.
TEST_F(TrackMenuTest, StereoPicturesGetTheirSubtitlesOverThePictureNotInIt) {
    start();
    open();
    tick();
    EXPECT_TRUE(backend->subtitlesInPicture());
    backend->setSubtitleText("Where are we going?");
    tick();
    EXPECT_FALSE(menu->Text_SubtitleLine->object().activeSelf());  // drawn in the picture
    ui->Buttons_RenderModes[1]->press();                           // side by side
    tick();
    EXPECT_FALSE(backend->subtitlesInPicture());
    ASSERT_TRUE(menu->Text_SubtitleLine->object().activeSelf());
    EXPECT_EQ(menu->Text_SubtitleLine->text(), "Where are we going?");
    // Empty text hides the line's object even while the stereo mode is still on.
    backend->setSubtitleText("");
    tick();
    EXPECT_FALSE(menu->Text_SubtitleLine->object().activeSelf());
    ui->Buttons_RenderModes[0]->press();
    tick();
    EXPECT_TRUE(backend->subtitlesInPicture());
}

// The label falls back step by step: the title with its language in brackets, the language alone,
// then the id, so id "3" reads "Track 3".
TEST(TrackLabel, TitleLanguageOrNumber) {
    EXPECT_EQ(LocalTrackMenu::Label({TrackKind::Audio, "1", "Commentary", "en"}), "Commentary (en)");
    EXPECT_EQ(LocalTrackMenu::Label({TrackKind::Audio, "2", "", "ja"}), "ja");
    EXPECT_EQ(LocalTrackMenu::Label({TrackKind::Subtitle, "3", "", ""}), "Track 3");
}

}  // namespace
}  // namespace localtest
