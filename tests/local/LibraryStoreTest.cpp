// The per-file store: kept across a restart, a process killed mid-write
// loses nothing that was committed, a file that is not a database is moved
// aside, a newer schema is left alone, keys are data and never SQL.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include <sqlite3.h>

#include "LocalFixtures.h"
#include "engine/core/Log.h"
#include "local/LibraryStore.h"

namespace {

namespace fs = std::filesystem;
using engine::media::StereoLayout;
using engine::media::VideoFormat;
using engine::media::VideoProjection;

// Sets the format, the duration and both tracks beside the key and position, so a field lost on
// the way to disk shows when whole states are compared. The watched mark is left alone here; the
// film entry of the restart test covers it.
LocalFileState Sample(const std::string& key, double position) {
    LocalFileState s;
    s.key = key;
    s.formatChoice = VideoFormat{VideoProjection::Dome180, StereoLayout::SideBySide, true};
    s.position = position;
    s.duration = 600;
    s.audioTrack = "2";
    s.subtitleTrack = "no";
    return s;
}

TEST(LibraryStoreTest, StateSurvivesARestart) {
    localtest::TempDir dir;
    // A key is data: quotes and SQL in a file name change nothing.
    const std::string odd = "/v/it's \"odd\"; DROP TABLE files;--.mp4";
    {
        // The block ends this store before the next one opens the same folder. Nothing calls
        // flush, so closing the store has to bring the queued writes to disk.
        LibraryStore store(dir.str());
        store.waitLoaded();
        ASSERT_TRUE(store.persistent());
        store.put(Sample("/v/a.mp4", 754));
        store.put(Sample(odd, 12));
        LocalFileState film;
        // A film is keyed by its id instead of a path: 42 becomes "video:42". The lookups below
        // spell the key out, so a change of its form, which would orphan saved entries, fails
        // here.
        film.key = LibraryStore::KeyForVideoId(42);
        film.position = 99.5;
        film.watched = true;
        store.put(film);
        store.put(Sample("/v/gone.mp4", 3));
        // The forget has to win over the put just before it, whether or not that put has already
        // been written.
        store.forget("/v/gone.mp4");
    }
    LibraryStore again(dir.str());
    again.waitLoaded();
    EXPECT_EQ(again.get("/v/a.mp4"), Sample("/v/a.mp4", 754));
    EXPECT_EQ(again.get(odd), Sample(odd, 12));
    ASSERT_TRUE(again.get("video:42"));
    EXPECT_DOUBLE_EQ(again.get("video:42")->position, 99.5);
    EXPECT_TRUE(again.get("video:42")->watched);
    // The choice is optional, and one that was not made must come back as absent, not as some
    // default format.
    EXPECT_FALSE(again.get("video:42")->formatChoice);
    EXPECT_FALSE(again.get("/v/gone.mp4"));
}

// The child writes without end and sends each number through the pipe after its flush has
// returned. The parent kills it once 300 is reached and opens the folder itself. SIGKILL lets no
// destructor run, so only what flush had committed can be found.
TEST(LibraryStoreTest, KilledMidWriteKeepsEveryCommittedWrite) {
    localtest::TempDir dir;
    int pipeFd[2];
    ASSERT_EQ(::pipe(pipeFd), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFd[0]);
        // Opened after the fork, because a SQLite connection must not be carried across one and
        // fork copies only the calling thread.
        LibraryStore store(dir.str());
        store.waitLoaded();
        // The numbers go round 50 keys, so rows are overwritten as well as added: clip7 gets 7,
        // then 57, then 107. The stored position tells which write survived.
        for (int i = 1;; ++i) {
            store.put(Sample("/v/clip" + std::to_string(i % 50) + ".mp4", i));
            store.flush();
            // Reported only once committed.
            if (::write(pipeFd[1], &i, sizeof i) != sizeof i) ::_exit(1);
        }
    }
    ::close(pipeFd[1]);
    // Writes this small are atomic on a pipe, so each read gives a whole number. The parent has
    // closed its own write end; with that still open, the read after the kill would wait forever
    // for the end of the data.
    int last = 0, got = 0;
    while (last < 300 && ::read(pipeFd[0], &got, sizeof got) == sizeof got) last = got;
    ::kill(child, SIGKILL);
    // Waiting for the child makes sure that it is gone, and its file locks with it, before the
    // store is opened here.
    int status = 0;
    ::waitpid(child, &status, 0);
    // Whatever the child committed after the last report is fine too.
    while (::read(pipeFd[0], &got, sizeof got) == sizeof got) last = got;
    ::close(pipeFd[0]);
    ASSERT_GE(last, 300);

    LibraryStore store(dir.str());

    store.waitLoaded();
    ASSERT_TRUE(store.persistent());
    // The last 50 numbers meet each of the 50 keys once. With last = 300 they are 251 to 300, and
    // 300 is looked up as clip0.
    for (int i = last - 49; i <= last; ++i) {
        auto s = store.get("/v/clip" + std::to_string(i % 50) + ".mp4");
        ASSERT_TRUE(s) << i;
        // Greater is allowed: the child may have committed 301 over 251 in clip1 and died before
        // reporting it.
        EXPECT_GE(s->position, double(i)) << "write " << i << " was lost";
    }
}

TEST(LibraryStoreTest, AFileThatIsNotADatabaseIsMovedAside) {
    localtest::TempDir dir;
    const fs::path db = dir.path() / LibraryStore::kFileName;
    // These bytes lack the SQLite header, so the file is refused for its content and not for a
    // lock or a missing permission.
    std::ofstream(db) << std::string(8192, 'x');
    engine::LogCapture log;
    {
        LibraryStore store(dir.str());
        store.waitLoaded();
        // Once the bad file is out of the way a new database takes its place in the same run, so
        // the store still persists.
        EXPECT_TRUE(store.persistent());
        EXPECT_FALSE(store.get("/v/a.mp4"));
        store.put(Sample("/v/a.mp4", 5));
    }
    EXPECT_TRUE(log.contains("moved aside"));
    // Exactly one file may be set aside. Its name goes on after ".corrupt-", so the count goes by
    // the prefix.
    int aside = 0;
    for (auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string().starts_with(std::string(LibraryStore::kFileName) + ".corrupt-")) {
            ++aside;
            std::ifstream in(e.path());
            std::string content((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(content, std::string(8192, 'x'));  // kept as it was
        }
    EXPECT_EQ(aside, 1);
    // Finds the entry written after the move, which shows that the replacement is a working
    // database on disk.
    LibraryStore again(dir.str());
    again.waitLoaded();
    EXPECT_TRUE(again.get("/v/a.mp4"));
}

TEST(LibraryStoreTest, ANewerSchemaIsLeftAlone) {
    localtest::TempDir dir;
    const std::string path = (dir.path() / LibraryStore::kFileName).string();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // SQLite leaves user_version to the application. At 99 the file is a valid database that
    // merely claims a later schema.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE future(x); PRAGMA user_version=99;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    engine::LogCapture log;
    {
        LibraryStore store(dir.str());
        store.waitLoaded();
        // Without persistence put and get go on working from memory, and the file is not written.
        EXPECT_FALSE(store.persistent());
        store.put(Sample("/v/a.mp4", 5));
        EXPECT_TRUE(store.get("/v/a.mp4"));  // this run still remembers
    }
    EXPECT_TRUE(log.contains("newer than this program's"));
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    // Read back through plain SQLite: a version still at 99 shows that the store neither migrated
    // the file nor put a new one in its place.
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &q, nullptr);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(q, 0), 99);
    sqlite3_finalize(q);
    sqlite3_close(db);
}

TEST(LibraryStoreTest, ADatabaseHeldByAnotherWriterIsLeftAlone) {
    localtest::TempDir dir;
    const std::string path = (dir.path() / LibraryStore::kFileName).string();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // The open transaction holds its lock until the COMMIT below, so the store meets a busy file,
    // not a broken one. Treating the two alike would pull a live database away from its writer.
    ASSERT_EQ(sqlite3_exec(other, "CREATE TABLE mine(x); BEGIN EXCLUSIVE; INSERT INTO mine VALUES(1);", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    engine::LogCapture log;
    {
        LibraryStore store(dir.str());
        store.waitLoaded();
        EXPECT_FALSE(store.persistent());
    }
    EXPECT_TRUE(log.contains("cannot be opened for writing"));
    EXPECT_FALSE(log.contains("moved aside"));
    // The other writer must still be able to finish what it began.
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    for (auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().string().find(".corrupt-"), std::string::npos);
}

TEST(LibraryStoreTest, AnUnwritableFolderRunsInMemory) {
    localtest::TempDir dir;
    // A plain file stands where a folder is needed, so creating "below" fails even for root, whom
    // folder permissions would not stop.
    std::ofstream(dir.path() / "file") << "x";
    LibraryStore store((dir.path() / "file" / "below").string());
    store.waitLoaded();
    EXPECT_FALSE(store.persistent());
    store.put(Sample("/v/a.mp4", 5));
    // With no database to commit to, flush still has to return and keep the entry.
    store.flush();
    EXPECT_TRUE(store.get("/v/a.mp4"));
}

}  // namespace
