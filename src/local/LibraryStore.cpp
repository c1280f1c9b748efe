/*
 * Keeps a record per file in memory and mirrors it to an SQLite database through one writer
 * thread. That thread opens and reads the database, posts adopt() to the main thread to merge the
 * rows into cache_, and then writes what put() and forget() leave in pending_. The mutex covers
 * the queue, the counters and the flags both threads use; cache_, loaded_ and the callbacks are
 * not touched by the writer and need no lock. When no database can be opened, the store serves
 * from memory and writes nothing.
 */
#include "local/LibraryStore.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/AppSettings.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

namespace fs = std::filesystem;
using engine::media::VideoFormat;

namespace {

constexpr const char* kTag = "LibraryStore==>";

// Each step takes the schema from its index to the next version.
const std::vector<const char*>& Migrations() {
    // Add new steps at the end and leave the existing ones as they are: a file at version 1 has
    // run step 0 and will not run it again.
    static const std::vector<const char*> steps = {
        "CREATE TABLE files ("
        " key TEXT PRIMARY KEY NOT NULL,"
        " projection TEXT, layout TEXT, swap_eyes INTEGER NOT NULL DEFAULT 0,"
        " position REAL NOT NULL DEFAULT 0, duration REAL NOT NULL DEFAULT 0,"
        " watched INTEGER NOT NULL DEFAULT 0,"
        " audio_track TEXT NOT NULL DEFAULT '', subtitle_track TEXT NOT NULL DEFAULT '',"
        " updated INTEGER NOT NULL DEFAULT 0)",
    };
    return steps;
}

// Owns one prepared statement and finalizes it at the end of the scope. A failed prepare leaves s
// null, which the bool test reports and sqlite3_finalize accepts.
struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Statement() { sqlite3_finalize(s); }
    explicit operator bool() const { return s != nullptr; }
};

std::string columnText(sqlite3_stmt* s, int i) {
    const unsigned char* t = sqlite3_column_text(s, i);
    // SQL NULL comes back as a null pointer, from which no std::string may be built.
    return t ? reinterpret_cast<const char*>(t) : "";
}

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

long long nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Shared() compares folders through this too, so an empty name and the user's data folder mean the
// same store.
std::string folderOr(std::string folder) {
    if (folder.empty()) return app::AppSettings::UserDataDir();
    return folder;
}

// The store the screens share, while one of them holds it.
std::weak_ptr<LibraryStore>& sharedStore() {
    static std::weak_ptr<LibraryStore> store;
    return store;
}
[[maybe_unused]] const bool kLibraryStoreResets = engine::ProcessState::onReset("LibraryStore",
                                                                                [] { sharedStore().reset(); });

}  // namespace

struct LibraryStore::Db {
    sqlite3* db = nullptr;
    LibraryStore* store = nullptr;
    std::chrono::steady_clock::time_point waitingSince;
    // A handle must be closed even when opening it failed; a null one is accepted.
    ~Db() { sqlite3_close_v2(db); }

    // Another connection holds the file: try again for a while. A store that
    // closes before its first read is in gives up at once, so closing never
    // waits for the lock (what was put meanwhile is dropped); its last
    // writes after the read still wait.
    static int WaitForLock(void* self, int attempt) {
        // SQLite counts attempt from 0 for each wait. Returning 0 gives up with a busy error,
        // anything else tries the lock again.
        Db* d = static_cast<Db*>(self);
        const auto now = std::chrono::steady_clock::now();
        if (attempt == 0) d->waitingSince = now;
        if (now - d->waitingSince >= std::chrono::milliseconds(kLockWaitMs)) return 0;
        LibraryStore* s = d->store;
        std::unique_lock lock(s->mutex_);
        auto abandoned = [s] { return s->stopping_ && !s->readDone_; };
        // Pauses up to 10 ms, but on the store's condition variable, so the destructor's notify
        // can end the pause early. As the mutex is taken here, no SQLite call that may wait for a
        // lock can be made while holding it.
        s->wake_.wait_for(lock, std::chrono::milliseconds(10), abandoned);
        return abandoned() ? 0 : 1;
    }
};

LibraryStore::LibraryStore(std::string folder, engine::MainThreadPoster main)
    : folder_(folderOr(std::move(folder))), path_((fs::path(folder_) / kFileName).string()) {
    writer_ = std::thread([this, main = std::move(main), alive = std::weak_ptr<int>(alive_)] {
        open();
        {
            std::lock_guard lock(mutex_);
            // Set under the mutex, so a thread that sees the flag also sees the rows open() left
            // in read_. It is set after a failed open too, otherwise waitLoaded would hang.
            readDone_ = true;
        }
        idle_.notify_all();
        // The store may be gone when the main thread gets to this; the weak pointer has then
        // expired and adopt() is skipped. The check does not keep the store alive, so the store
        // must be destroyed on the main thread.
        main.post([this, alive] {
            if (alive.lock()) adopt();
        });
        writerLoop();
    });
}

LibraryStore::~LibraryStore() {
    // Choices still waiting on the first read are the user's: they are
    // merged and written before the writer stops.
    if (!onLoaded_.empty()) waitLoaded();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // With a database open, the writer leaves only when pending_ is empty, so the join lasts until
    // the last batch has been tried.
    if (writer_.joinable()) writer_.join();
}

std::shared_ptr<LibraryStore> LibraryStore::Shared(engine::MainThreadQueue& main, const std::string& folder) {
    std::shared_ptr<LibraryStore> store = sharedStore().lock();
    if (store && store->folder_ == folderOr(folder)) return store;
    store = std::make_shared<LibraryStore>(folder, main.poster());
    // A request for another folder takes over the shared place; holders of the earlier store keep
    // it open through their own pointers.
    sharedStore() = store;
    return store;
}

void LibraryStore::adopt() {
    // waitLoaded may have adopted the rows before the posted call arrives, which then has nothing
    // to do.
    if (loaded_) return;
    std::map<std::string, LocalFileState> rows;
    {
        std::lock_guard lock(mutex_);
        rows.swap(read_);
        persistent_ = readPersistent_;
    }
    // A change made before the rows arrived beats the stored row. try_emplace alone would not do:
    // a forgotten key is missing from cache_, and its old row would come back.
    for (auto& [key, state] : rows)
        if (!changedBeforeLoad_.count(key)) cache_.try_emplace(key, std::move(state));
    changedBeforeLoad_.clear();
    loaded_ = true;
    std::vector<std::function<void(LibraryStore&)>> callbacks;
    // Swapped out with loaded_ already true, so a callback that calls whenLoaded is served at once
    // and does not grow the list being walked.
    callbacks.swap(onLoaded_);
    for (auto& done : callbacks) done(*this);
}

void LibraryStore::whenLoaded(std::function<void(LibraryStore&)> done) {
    if (!done) return;
    if (loaded_) done(*this);
    else onLoaded_.push_back(std::move(done));
}

// Blocks until the first read has ended, then adopts on the calling thread. Waiting for the posted
// adopt() instead would never end on the main thread, which is the one that has to run it.
void LibraryStore::waitLoaded() {
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [&] { return readDone_; });
    }
    adopt();
}

void LibraryStore::open() {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (!fs::is_directory(folder_, ec)) {
        engine::Log::warning(std::string(kTag) + "cannot make the folder " + folder_ +
                             ", nothing will be kept this run");
        return;
    }
    const OpenResult first = openAt(path_);
    if (first == OpenResult::Open || first == OpenResult::Newer) return;  // newer: memory only
    if (first == OpenResult::Unusable) {
        engine::Log::warning(std::string(kTag) + "the database " + path_ + " cannot be opened for writing (" +
                             lastError_ + "), nothing will be kept this run");
        return;
    }
    // Only Unreadable gets this far: the broken file makes room and a single second try starts
    // with a new one.
    moveAside("is not a database (" + lastError_ + ")");
    if (openAt(path_) != OpenResult::Open) {
        db_.reset();
        engine::Log::warning(std::string(kTag) + "no database at " + path_ + ", nothing will be kept this run");
    }
}

// Open: migrated and read into the cache.
LibraryStore::OpenResult LibraryStore::openAt(const std::string& path) {
    db_.reset();
    read_.clear();
    auto db = std::make_unique<Db>();
    db->store = this;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    // Only a file whose content is broken is moved aside; one that cannot be
    // opened or written (permissions, a full disk) is left as it is.
    auto fail = [&]() {
        // The low byte of an extended code is the primary one: 267, SQLITE_CORRUPT_VTAB, becomes
        // 11, SQLITE_CORRUPT.
        const int code = db->db ? sqlite3_extended_errcode(db->db) & 0xff : SQLITE_CANTOPEN;
        lastError_ = db->db ? sqlite3_errmsg(db->db) : "cannot open";
        return code == SQLITE_NOTADB || code == SQLITE_CORRUPT ? OpenResult::Unreadable : OpenResult::Unusable;
    };
    if (sqlite3_open_v2(path.c_str(), &db->db, flags, nullptr) != SQLITE_OK) return fail();
    sqlite3_busy_handler(db->db, &Db::WaitForLock, db.get());
    // The first read of the file is what finds one that is not a database.
    if (!exec(db->db, "PRAGMA journal_mode=WAL") || !exec(db->db, "PRAGMA synchronous=NORMAL")) return fail();
    int version = -1;
    {
        Statement q(db->db, "PRAGMA user_version");
        if (!q || sqlite3_step(q.s) != SQLITE_ROW) return fail();
        version = sqlite3_column_int(q.s, 0);
    }
    const auto& steps = Migrations();
    if (version > int(steps.size())) {
        engine::Log::warning(std::string(kTag) + path + " has schema " + std::to_string(version) +
                             ", newer than this program's " + std::to_string(kSchemaVersion) +
                             ": left as it is, nothing will be kept this run");
        return OpenResult::Newer;
    }
    if (version < int(steps.size())) {
        // The steps and the new version number commit together, so an interrupted migration leaves
        // the old schema with its old number. A new file reads as version 0, runs step 0 and is
        // stored as version 1; the next open skips this block.
        if (!exec(db->db, "BEGIN IMMEDIATE")) return fail();
        for (int v = version; v < int(steps.size()); ++v) {
            if (!exec(db->db, steps[v])) {
                // Taken before ROLLBACK, whose own result would replace the code and message that
                // fail() reads.
                const OpenResult r = fail();
                exec(db->db, "ROLLBACK");
                return r;
            }
        }
        std::string setVersion = "PRAGMA user_version=" + std::to_string(steps.size());
        if (!exec(db->db, setVersion.c_str()) || !exec(db->db, "COMMIT")) {
            const OpenResult r = fail();
            exec(db->db, "ROLLBACK");
            return r;
        }
    }
    {
        Statement q(db->db,
                    "SELECT key, projection, layout, swap_eyes, position, duration, watched, audio_track, "
                    "subtitle_track FROM files");
        if (!q) return fail();
        int rc;
        while ((rc = sqlite3_step(q.s)) == SQLITE_ROW) {
            LocalFileState s;
            s.key = columnText(q.s, 0);
            auto projection = engine::media::projectionFromString(columnText(q.s, 1));
            auto layout = engine::media::layoutFromString(columnText(q.s, 2));
            // Without a readable projection and layout formatChoice stays empty, and swap_eyes is
            // ignored.
            if (projection && layout)
                s.formatChoice = VideoFormat{*projection, *layout, sqlite3_column_int(q.s, 3) != 0};
            s.position = sqlite3_column_double(q.s, 4);
            s.duration = sqlite3_column_double(q.s, 5);
            s.watched = sqlite3_column_int(q.s, 6) != 0;
            s.audioTrack = columnText(q.s, 7);
            s.subtitleTrack = columnText(q.s, 8);
            read_[s.key] = std::move(s);
        }
        // Any other end is an error partway through, so the rows read so far are dropped and not
        // passed off as the whole table.
        if (rc != SQLITE_DONE) {
            read_.clear();
            return fail();
        }
    }
    // Assigned only after everything has succeeded, since writerLoop takes a null db_ to mean
    // memory only. On the earlier returns the local pointer closes the connection.
    db_ = std::move(db);
    readPersistent_ = true;
    return OpenResult::Open;
}

void LibraryStore::moveAside(const std::string& why) {
    db_.reset();
    const std::string aside = path_ + ".corrupt-" + std::to_string(nowSeconds());
    std::error_code ec;
    fs::rename(path_, aside, ec);
    // SQLite finds these files by the database's name, so leftovers would be matched with the new
    // file at the same path. They may not exist, hence the ignored errors.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignored;
        fs::rename(path_ + suffix, aside + suffix, ignored);
    }
    engine::Log::warning(std::string(kTag) + "the database " + path_ + " " + why + "; moved aside to " + aside +
                         (ec ? " (failed: " + ec.message() + ")" : "") + ", starting over");
    // If the rename failed, deletion is tried instead, so that the next open does not meet the
    // same broken file.
    if (ec) fs::remove(path_, ec);
}

std::optional<LocalFileState> LibraryStore::get(const std::string& key) const {
    auto it = cache_.find(key);
    if (it == cache_.end()) return std::nullopt;
    return it->second;
}

void LibraryStore::put(const LocalFileState& state) {
    if (state.key.empty()) return;
    cache_[state.key] = state;
    // Before the load it is not known whether a database will open, so the change is queued and
    // its key shielded from the stored row. After a load without a database it stays in cache_
    // only.
    if (!loaded_) changedBeforeLoad_.insert(state.key);
    else if (!persistent_) return;
    {
        std::lock_guard lock(mutex_);
        // One entry per key: several puts between two batches are written once, with the last
        // state.
        pending_[state.key] = state;
        ++queued_;
    }
    wake_.notify_one();
}

void LibraryStore::forget(const std::string& key) {
    cache_.erase(key);
    if (!loaded_) changedBeforeLoad_.insert(key);
    else if (!persistent_) return;
    {
        std::lock_guard lock(mutex_);
        // An empty optional means delete the row; it also replaces a put of the same key that was
        // not yet written.
        pending_[key] = std::nullopt;
        ++queued_;
    }
    wake_.notify_one();
}

void LibraryStore::flush() {
    std::unique_lock lock(mutex_);
    // Waits for the changes queued so far, not for later ones. Three puts of one key make queued_
    // 3 but leave one entry; the batch that takes it sets written_ to 3 and releases the wait.
    // writerDone_ covers a writer that has ended and will not advance the count.
    const std::uint64_t target = queued_;
    idle_.wait(lock, [&] { return written_ >= target || writerDone_; });
}

void LibraryStore::writerLoop() {
    if (!db_) {
        // Memory only: what was put before the answer is dropped with the rest.
        {
            std::lock_guard lock(mutex_);
            pending_.clear();
            writerDone_ = true;
        }
        idle_.notify_all();
        return;
    }
    sqlite3* db = db_->db;
    for (;;) {
        std::map<std::string, std::optional<LocalFileState>> batch;
        std::uint64_t upTo = 0;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
            if (pending_.empty()) {  // stopping, all written
                writerDone_ = true;
                idle_.notify_all();
                return;
            }
            // Taken whole together with its count, so put() and forget() are not held up while the
            // disk is written.
            batch.swap(pending_);
            upTo = queued_;
        }
        bool ok = exec(db, "BEGIN IMMEDIATE");
        {
            // Inserts a new key or overwrites every other column of an existing one. The inner
            // scope finalizes both statements before COMMIT or ROLLBACK.
            Statement upsert(db,
                             "INSERT INTO files (key, projection, layout, swap_eyes, position, duration, watched, "
                             "audio_track, subtitle_track, updated) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) "
                             "ON CONFLICT(key) DO UPDATE SET projection = ?2, layout = ?3, swap_eyes = ?4, "
                             "position = ?5, duration = ?6, watched = ?7, audio_track = ?8, subtitle_track = ?9, "
                             "updated = ?10");
            Statement remove(db, "DELETE FROM files WHERE key = ?1");
            ok = ok && upsert && remove;
            for (auto& [key, state] : batch) {
                if (!ok) break;
                sqlite3_stmt* s = state ? upsert.s : remove.s;
                // Both statements are reused across the batch: a stepped one must be reset before
                // it can be bound again, and clearing stops values of the previous entry from
                // carrying over.
                sqlite3_reset(s);
                sqlite3_clear_bindings(s);
                sqlite3_bind_text(s, 1, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
                if (state) {
                    if (state->formatChoice) {
                        // SQLITE_STATIC makes no copy, so the text from toString must outlive the
                        // step. The key and track names are copied through SQLITE_TRANSIENT.
                        sqlite3_bind_text(s, 2, toString(state->formatChoice->projection), -1, SQLITE_STATIC);
                        sqlite3_bind_text(s, 3, toString(state->formatChoice->layout), -1, SQLITE_STATIC);
                        sqlite3_bind_int(s, 4, state->formatChoice->swapEyes ? 1 : 0);
                    } else {
                        sqlite3_bind_null(s, 2);
                        sqlite3_bind_null(s, 3);
                        sqlite3_bind_int(s, 4, 0);
                    }
                    sqlite3_bind_double(s, 5, state->position);
                    sqlite3_bind_double(s, 6, state->duration);
                    sqlite3_bind_int(s, 7, state->watched ? 1 : 0);
                    sqlite3_bind_text(s, 8, state->audioTrack.c_str(), int(state->audioTrack.size()), SQLITE_TRANSIENT);
                    sqlite3_bind_text(s, 9, state->subtitleTrack.c_str(), int(state->subtitleTrack.size()),
                                      SQLITE_TRANSIENT);
                    sqlite3_bind_int64(s, 10, nowSeconds());
                }
                ok = sqlite3_step(s) == SQLITE_DONE;
            }
        }
        if (ok) ok = exec(db, "COMMIT");
        // One failed row undoes the whole batch, which is not queued again; cache_ still holds the
        // values for this run.
        if (!ok) {
            engine::Log::warning(std::string(kTag) + "write failed: " + sqlite3_errmsg(db));
            exec(db, "ROLLBACK");
        }
        {
            std::lock_guard lock(mutex_);
            // Advanced after a failed batch too, so flush() cannot hang on it; its return means
            // the writes were tried, not that they are on disk.
            written_ = upTo;
        }
        idle_.notify_all();
    }
}
