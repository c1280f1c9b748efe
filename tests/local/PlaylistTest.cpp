// The playlist panel and its entries in the local player scene: the filling
// pace, scrolling for more, pausing while hidden, entries showing their
// records or giving up on unreadable files, and playing an entry.
#include <cstdlib>
#include <fstream>

#include "LocalFixtures.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/RawImage.h"
#include "local/DataLocalVideos.h"
#include "local/PathLines.h"
#include "local/PlaylistVideoInfoCtrl.h"
#include "local/VyrPlayerUIManager.h"
#include "local/VyrPlaylistUI.h"

namespace localtest {
namespace {

// Runs the real playlist and library in the player scene, with only the thumbnail work replaced.
// Tests call start(), then run() to let time pass, and compare the entries with the library's
// VideosPath, whose order the entries follow.
class PlaylistTest : public LocalSceneTest {
protected:
    TempDir folder;
    VyrPlaylistUI* playlist = nullptr;
    DataLocalVideos* library = nullptr;
    // Every URL the replaced thumbnail job was called with, in order, so a repeated request shows
    // up as an extra element.
    std::vector<std::string> asked;
    // Engine time at which run() first saw each entry. Entries that appear outside run() are not
    // noted.
    std::vector<double> entryTimes;

    // Starts the scene on n empty files; thumbnails come at once, 61 s long.
    void start(int files) {
        // Counting from 10 keeps the numbers at two digits for up to 90 files, so sorting by name
        // gives the same order as sorting by number.
        for (int i = 0; i < files; ++i) folder.touch("clip" + std::to_string(10 + i) + ".mp4");
        startScene(folder.str());
        playlist = engine.findObjectOfType<VyrPlaylistUI>(true);
        ASSERT_NE(playlist, nullptr);
        library = DataLocalVideos::instance();
        // Answers inside the call instead of later. A URL containing "bad" takes the failure path;
        // any other gets a plain 600 by 300 texture. It can be set only after startScene(), when
        // the library instance exists.
        library->thumbnailJob = [this](const std::string& url, DataLocalVideos::ThumbnailCallback done,
                                       VideoPreview::VideoThumbFailedEvent failed) {
            asked.push_back(url);
            if (url.find("bad") != std::string::npos) failed("not a video");
            else done(engine::render::Texture::create(600, 300, {9, 9, 9, 255}), 61);
        };
        // VideosPath is read by the tests as the finished list, so the folder scan has to be over
        // before they go on.
        ASSERT_TRUE(tickUntilReal([&] { return library->IsLoadComplete; }));
    }
    size_t entries() const { return playlist->ContentPlaylist->object().childCount(); }
    // The index must be below entries(), so tests assert the count before they ask for an entry.
    PlaylistVideoInfoCtrl* entry(size_t i) const {
        return playlist->ContentPlaylist->object().child(i)->getComponent<PlaylistVideoInfoCtrl>();
    }
    // Runs for the given seconds, noting when each entry appeared; with
    // scrolled, the wearer keeps the list at its bottom.
    void run(double seconds, bool scrolled = false) {
        // Sixty ticks make a second. Adding 0.5 rounds to the nearest tick, so 0.1 s gives 6 and a
        // product that falls a hair short of a whole number does not lose one.
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) {
            size_t before = entries();
            // Set again before each tick, because a new entry makes the list longer and moves the
            // view away from the bottom. Zero is the bottom.
            if (scrolled) playlist->ScrollView_Playlist->setVerticalNormalizedPosition(0.0f);
            tick();
            // Entries that appear in the same tick are given the same time.
            for (size_t n = before; n < entries(); ++n) entryTimes.push_back(engine.time().time());
        }
    }
};

TEST_F(PlaylistTest, ThreeFilesAppearAFifthOfASecondApartAndCompleteThePanel) {
    start(3);
    run(1.0);
    ASSERT_EQ(entries(), 3u);
    // Times are only seen at ticks, so the gap may be off by a frame and a half, 0.025 s.
    EXPECT_NEAR(entryTimes[1] - entryTimes[0], 0.2, 1.5 / 60);
    EXPECT_NEAR(entryTimes[2] - entryTimes[1], 0.2, 1.5 / 60);
    EXPECT_TRUE(playlist->IsLoadOver());
    EXPECT_EQ(playlist->ListPlaylistUrl, library->VideosPath);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(playlist->ContentPlaylist->object().child(i)->name(), std::to_string(i));
        EXPECT_EQ(entry(i)->videoUrl, library->VideosPath[i]);
    }
    EXPECT_TRUE(log.contains("IELoadPlaylistFormLocal==>本地视频加载完毕！"));
}

// Three seconds would be enough for all ten files at 0.2 s each. That only four appear shows that
// the scroll position holds the filling back, not the time.
TEST_F(PlaylistTest, AtTheTopFourEntriesThenScrollingDownAddsTheRest) {
    start(10);
    run(3.0);
    EXPECT_EQ(entries(), 4u);
    EXPECT_FALSE(playlist->IsLoadOver());
    // One scroll down: the new entry lifts the list above its middle again.
    playlist->ScrollView_Playlist->setVerticalNormalizedPosition(0.0f);
    // The list is left alone here, so one scroll brings exactly one entry and the filling pauses
    // again.
    run(1.0);
    EXPECT_EQ(entries(), 5u);
    // Cleared so that only the gaps among the last five entries are checked, not the pause before
    // them.
    entryTimes.clear();
    // Five entries 0.2 s apart take about one second; the rest of the 1.3 s is slack.
    run(1.3, true);
    ASSERT_EQ(entries(), 10u);
    for (size_t i = 1; i < entryTimes.size(); ++i) EXPECT_NEAR(entryTimes[i] - entryTimes[i - 1], 0.2, 1.5 / 60);
    EXPECT_TRUE(playlist->IsLoadOver());
}

TEST_F(PlaylistTest, ClosingAfterFiveAndReopeningGoesOnWithTheSixth) {
    start(10);
    run(1.0);
    ASSERT_EQ(entries(), 4u);
    while (entries() < 5) run(1.0 / 60, true);
    playlist->OnClickButtonClosePlaylist();
    EXPECT_FALSE(playlist->object().activeSelf());
    // Two seconds would be time for ten more entries if the filling went on while the panel is
    // hidden.
    run(2.0);
    EXPECT_EQ(entries(), 5u);

    engine.findObjectOfType<VyrPlayerUIManager>()->OpenPlaylist();
    // Six ticks, shorter than the 0.2 s between entries: the sixth must come at once after
    // reopening, and a seventh has no time to follow.
    run(0.1, true);
    ASSERT_EQ(entries(), 6u);
    EXPECT_EQ(playlist->ContentPlaylist->object().child(5)->name(), "5");
    EXPECT_EQ(entry(5)->videoUrl, library->VideosPath[5]);
    // The first five keep their files, so reopening neither rebuilds the list nor starts it over.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(entry(i)->videoUrl, library->VideosPath[i]);
}

TEST_F(PlaylistTest, EntriesShowTheirRecordAndTheirFilesName) {
    start(1);
    run(1.0);
    ASSERT_EQ(entries(), 1u);
    PlaylistVideoInfoCtrl* e = entry(0);
    EXPECT_TRUE(e->IsLoadOver);
    ASSERT_TRUE(e->m_DataLocalVideoInfo);
    EXPECT_EQ(e->RawImage_VideoPreview->texture(), e->m_DataLocalVideoInfo->videoPreview);
    // White leaves the preview texture untinted.
    EXPECT_EQ(e->RawImage_VideoPreview->color(), glm::vec4(1, 1, 1, 1));
    // The 61 seconds come from the replaced thumbnail job: one minute and one second.
    EXPECT_EQ(e->Text_Duration->text(), "00:01:01");
    EXPECT_EQ(e->Text_Title->text(), "clip10.mp4");
    // The path is shown whole, broken over lines where it is too wide.
    std::string shown = e->Text_Info->text();
    // Taking out the added line breaks must give back the exact path, which also fails if its
    // start had been replaced by an ellipsis.
    shown.erase(std::remove(shown.begin(), shown.end(), '\n'), shown.end());
    EXPECT_EQ(shown, e->videoUrl);
    EXPECT_EQ(asked, std::vector<std::string>{e->videoUrl});
}

TEST_F(PlaylistTest, AnUnreadableFileSaysSoAndStopsAsking) {
    // Created before start(), which scans the folder. With start(0) adding nothing, this is the
    // only file in the library.
    folder.touch("bad.mp4");
    start(0);
    run(1.0);
    ASSERT_EQ(entries(), 1u);
    PlaylistVideoInfoCtrl* e = entry(0);
    EXPECT_FALSE(e->IsLoadOver);
    EXPECT_TRUE(e->Panel_Unreadable->activeSelf());
    EXPECT_FALSE(e->Panel_Duration->activeSelf());
    // Hidden and shown again: the library is not asked a second time.
    e->object().setActive(false);
    e->object().setActive(true);
    run(1.0);
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(PlaylistTest, AnEmptyFolderSaysSoAndWhereItLookedWhileTheListWaits) {
    start(0);
    run(1.0);
    // The pointer over the list is tracked for the sphere view.
    auto* trigger = playlist->ScrollView_Playlist->object().getComponent<engine::ui::EventTrigger>();
    ASSERT_NE(trigger, nullptr);
    engine::ui::PointerEventData data;
    trigger->onPointerEnter(data);
    EXPECT_TRUE(playlist->isPointerEnter);
    trigger->onPointerExit(data);
    EXPECT_FALSE(playlist->isPointerEnter);
    EXPECT_EQ(entries(), 0u);
    // An empty folder does not count as a finished list, unlike one whose files have all been
    // shown.
    EXPECT_FALSE(playlist->IsLoadOver());
    ASSERT_TRUE(playlist->Text_Status->object().activeSelf());
    EXPECT_EQ(playlist->Text_Status->text(),
              playlist->statusEmpty + "\n\n" + playlist->statusLookedIn + "\n" + folder.str());
}

TEST_F(PlaylistTest, TheDefaultFolderComesWithTheUsersVideosFolder) {
    TempDir home;
    std::filesystem::create_directories(home.path() / "Films");
    std::filesystem::create_directories(home.path() / "config");
    // The scene finds this file through XDG_CONFIG_HOME, and "$HOME" in it stands for the
    // temporary home, which gives home/Films.
    std::ofstream(home.path() / "config" / "user-dirs.dirs") << "XDG_VIDEOS_DIR=\"$HOME/Films\"\n";
    home.touch("Films/holiday.mp4");
    const char* oldHome = std::getenv("HOME");
    // Copied into a string, because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    const std::string savedHome = oldHome ? oldHome : "";
    ::setenv("HOME", home.str().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home.str() + "/config").c_str(), 1);
    // Calls startScene() directly, since start() would use the fixture's own folder, and the
    // user's videos folder is expected only beside the default one.
    startScene(app::AppSettings::UserDataDir() + "/LocalVideos");
    library = DataLocalVideos::instance();
    // The changed environment stays in place until the scan is over, as the folders are looked up
    // from it.
    ASSERT_TRUE(tickUntilReal([&] { return library->IsLoadComplete; }, 10));
    ::setenv("HOME", savedHome.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(library->ScannedFolders(),
              (std::vector<std::string>{app::AppSettings::UserDataDir() + "/LocalVideos", home.str() + "/Films"}));
    EXPECT_EQ(library->VideosPath, std::vector<std::string>{home.str() + "/Films/holiday.mp4"});
}

TEST_F(PlaylistTest, PressingAnEntryPlaysItLoopedInTheFirstRenderMode) {
    start(2);
    run(1.0);
    auto* ui = engine.findObjectOfType<VyrPlayerUIManager>();
    // Starts from another mode, so that the index of 0 at the end shows a real change.
    ui->SwitchRenderMode(2);
    backend->clearCalls();
    entry(1)->PlayButton->press();
    tick();
    const auto& calls = backend->calls();
    auto load = std::find(calls.begin(), calls.end(), "load " + library->VideosPath[1] + " playing");
    ASSERT_NE(load, calls.end());
    // The loop setting has to be the last command, after the load.
    EXPECT_EQ(calls.back(), "loop on");
    EXPECT_EQ(ui->RenderModeIndex, 0);
}

// One path to lay out: width is the most a line may measure, maxLines the most lines allowed, and
// shown the expected text with its breaks.
struct PathCase {
    const char* name;
    const char* path;
    float width;
    int maxLines;
    const char* shown;
};

class PathLayout : public ::testing::TestWithParam<PathCase> {};

// One unit per byte, so the cases read as character counts.
TEST_P(PathLayout, BreaksAfterSlashesAndGivesUpTheStartWhenLinesRunOut) {
    const PathCase& c = GetParam();
    auto measure = [](std::string_view s) { return float(s.size()); };
    EXPECT_EQ(BreakPathIntoLines(c.path, c.width, c.maxLines, measure), c.shown);
}

// "/sdcard/Movies/" measures exactly 15, so a line may fill the whole width. The 20-byte file name
// at width 10 is cut into two full lines. In the last case the ellipsis takes three bytes in
// UTF-8, so "…three/" measures 9 and fits in 10.
INSTANTIATE_TEST_SUITE_P(
    Table, PathLayout,
    ::testing::Values(PathCase{"Fits", "/a/b.mp4", 20, 3, "/a/b.mp4"},
                      PathCase{"AtSlashes", "/sdcard/Movies/clip.mp4", 15, 3, "/sdcard/Movies/\nclip.mp4"},
                      PathCase{"LongNameSplit", "/v/0123456789abcdef.mp4", 10, 4, "/v/\n0123456789\nabcdef.mp4"},
                      PathCase{"StartGivesWay", "/one/two/three/four.mp4", 10, 2, "…three/\nfour.mp4"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DurationCase {
    const char* name;
    int seconds;
    const char* text;
};

class DurationText : public ::testing::TestWithParam<DurationCase> {};

TEST_P(DurationText, HoursWithinADayMinutesAndSeconds) {
    EXPECT_EQ(PlaylistVideoInfoCtrl::DurationText(GetParam().seconds), GetParam().text);
}

// 3725 is 3600 + 2 * 60 + 5, hence 01:02:05. 90000 is one day of 86400 plus 3600, and the day is
// dropped, leaving 01:00:00.
INSTANTIATE_TEST_SUITE_P(Table, DurationText,
                         ::testing::Values(DurationCase{"Zero", 0, "00:00:00"},
                                           DurationCase{"UnderAMinute", 59, "00:00:59"},
                                           DurationCase{"OverAnHour", 3725, "01:02:05"},
                                           DurationCase{"LastSecondOfADay", 86399, "23:59:59"},
                                           DurationCase{"DaysAreNotShown", 90000, "01:00:00"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace localtest
