// A film's position is kept in the library's store as it plays (every few
// seconds, on pause, on leaving) and offered when the same film opens again,
// after its screen and store closed; the end clears it; a store another
// program holds locked keeps the frames coming and the film playing, and the
// offer follows once the lock goes. The branching player keeps nothing.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "local/LibraryStore.h"
#include "players/PlayerFixture.h"

namespace {

using engine::media::MediaScript;
using playertest::Video;

class FilmResumeTest : public playertest::PlayerSceneTest {
protected:
    FilmResumeTest() {
        engine.scenes().registerScene({"Empty", [](engine::Engine&) {}, {}});
    }

    LumoraSpace::VideoInfoRef Record() const {
        return Video("f002", 2, 1, "https://cdn.test/f002.mp4", "", "长安夜话");
    }
    // Opens the film on a 10-minute script with the English texts.
    void Open(bool waitForTheStore = true) {
        StartFilm(Record(), MediaScript{.duration = 600});
        VyrSpaceConfig::instance()->m_Language->m_languageType = "en";
        resume = Resume();
        ASSERT_TRUE(resume);
        if (waitForTheStore) ASSERT_TRUE(tickUntilReal([&] { return resume->answered(); }));
    }
    // Leaves the film's screen: its store closes, writing what is left.
    void Leave() {
        engine.scenes().loadScene("Empty");
        tick();
        resume = nullptr;
    }
    // What a new program run would read.
    std::optional<LocalFileState> Kept() const {
        LibraryStore store(StoreFolder());
        store.waitLoaded();
        return store.get(LibraryStore::KeyForVideoId("f002"));
    }
    engine::media::MediaPlayer* Player() const { return film->m_Player(); }

    LocalResumeCtrl* resume = nullptr;
};

TEST_F(FilmResumeTest, AFilmLeftPartWayIsOfferedAgainAndResumeGoesThere) {
    Open();
    EXPECT_LT(resume->offeredPosition(), 0);
    Player()->seek(400);
    Advance(3.4);
    Leave();
    auto kept = Kept();
    ASSERT_TRUE(kept);
    EXPECT_NEAR(kept->position, 403.4, 0.3);
    EXPECT_EQ(kept->duration, 600);
    EXPECT_FALSE(kept->watched);

    Open();
    ASSERT_TRUE(tickUntil([&] { return resume->offeredPosition() > 0; }, 5));
    EXPECT_NEAR(resume->offeredPosition(), 403.4, 0.3);
    EXPECT_TRUE(resume->Panel_Resume->activeSelf());
    EXPECT_EQ(resume->Text_Resume->text(), "Resume from 06:43");
    EXPECT_TRUE(log.contains("\"video:f002\" offered: Resume from 06:43"));
    // The panel stays up with the offer, past its usual six seconds.
    Advance(FilmPlayer::kPanelSeconds + 1);
    EXPECT_TRUE(film->isPanelShown());
    EXPECT_TRUE(resume->Panel_Resume->activeSelf());
    // Playing from the start meanwhile does not overwrite the kept position.
    resume->Button_Resume->press();
    frames(2);
    EXPECT_NEAR(Player()->currentTime(), 403.4, 0.5);
    EXPECT_FALSE(resume->Panel_Resume->activeSelf());
}

TEST_F(FilmResumeTest, APauseKeepsThePositionAndTheEndClearsIt) {
    Open();
    Player()->seek(100);
    tick();
    film->Button_PlayVideo->press();  // pause
    frames(2);
    ASSERT_FALSE(film->isPlaying());
    LibraryStore::Shared(engine.mainThread())->flush();  // the screen's store, still open
    auto kept = Kept();
    ASSERT_TRUE(kept) << "kept on pause, before leaving";
    EXPECT_NEAR(kept->position, 100, 0.2);

    // Played to its end: watched, nothing to resume.
    Player()->seek(590);
    film->Button_PlayVideo->press();
    ASSERT_TRUE(tickUntil([&] { return Player()->isFinished(); }, 60 * 15));
    frames(2);
    Leave();
    kept = Kept();
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->watched);
    EXPECT_EQ(kept->position, 0);
    Open();
    frames(10);
    EXPECT_LT(resume->offeredPosition(), 0);
    EXPECT_FALSE(resume->Panel_Resume->activeSelf());
}

TEST_F(FilmResumeTest, AStoreHeldLockedKeepsTheFramesComingAndOffersOnceFree) {
    {
        LibraryStore store(StoreFolder());
        store.waitLoaded();
        LocalFileState s;
        s.key = LibraryStore::KeyForVideoId("f002");
        s.position = 754;
        s.duration = 600 * 2;
        store.put(s);
    }
    // Another program holds the database: nothing can read it while it does.
    sqlite3* other = nullptr;
    const std::string path = StoreFolder() + "/" + LibraryStore::kFileName;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE files SET updated = 1;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        // The lock really stops a reader.
        sqlite3* probe = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &probe), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(probe, "SELECT count(*) FROM files", nullptr, nullptr, nullptr), SQLITE_BUSY);
        sqlite3_close(probe);
    }

    Open(false);
    // Frames go on, the film opens and plays, while the store waits for the lock.
    int frames = 0;
    ASSERT_TRUE(tickUntilReal([&] { return ++frames > 60 && film->isPlaying(); }));
    EXPECT_EQ(Loads(), std::vector<std::string>{"load https://cdn.test/f002.mp4 playing"});
    EXPECT_FALSE(resume->answered());
    EXPECT_LT(resume->offeredPosition(), 0);

    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    ASSERT_TRUE(tickUntilReal([&] { return resume->offeredPosition() > 0; }));
    EXPECT_EQ(resume->Text_Resume->text(), "Resume from 12:34");
    EXPECT_TRUE(film->isPlaying());
}

TEST_F(FilmResumeTest, TheBranchingPlayerKeepsNoPosition) {
    StartInteractive(Video("iv01", 10, 1, "https://cdn.test/plot.mp4"), MediaScript{.duration = 60});
    EXPECT_EQ(Resume(), nullptr);
}

}  // namespace
