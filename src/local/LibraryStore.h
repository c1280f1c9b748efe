#pragma once
// What the local player remembers per file between runs: the picture format
// the user chose, the position to resume from, whether it was watched, the
// chosen audio and subtitle tracks. Kept in an SQLite database
// ("library.sqlite" in the user's data folder), in WAL mode so a crash
// mid-write loses at most the write in progress. A file that is not a
// database (or a corrupt one) is moved aside (".corrupt-<time>") and a new
// one started; one that cannot be opened for writing, or of a newer schema,
// is left untouched and the store runs in memory only.
//
// Keys: a local file's absolute path, or "video:<id>" for a catalogue film.
//
// Threading: everything but the constructor's folder on the main thread. The
// file is opened and read once, on the store's own thread (a database another
// program holds locked is waited for up to 2 s there, never on the main
// thread); the answer is posted to the main thread, where loaded() turns true
// and whenLoaded() callbacks run. Until then get() knows only what was put
// this run: a caller that reads, changes and puts a file's state does it in
// whenLoaded(). A put or forget before the answer replaces the file's stored
// row. Writes are coalesced per key and written by the same thread after the
// read (one transaction per batch, in order). flush() waits for everything
// put so far to be committed.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/MainThreadQueue.h"
#include "engine/media/VideoFormatProbe.h"

struct LocalFileState {
    std::string key;
    std::optional<engine::media::VideoFormat> formatChoice;  // the user's, over what was detected
    double position = 0;                                     // seconds; 0: start over
    double duration = 0;
    bool watched = false;
    // libmpv track ids ("1", "2", ...), "no" for off; empty: not chosen.
    std::string audioTrack;
    std::string subtitleTrack;
    bool operator==(const LocalFileState&) const = default;
};

class LibraryStore {
public:
    static constexpr int kSchemaVersion = 1;
    static constexpr const char* kFileName = "library.sqlite";

    // folder empty: the user's data folder. The answer of the first read is
    // posted through main; without a poster only waitLoaded() takes it in.
    explicit LibraryStore(std::string folder = {}, engine::MainThreadPoster main = {});
    ~LibraryStore();
    LibraryStore(const LibraryStore&) = delete;
    LibraryStore& operator=(const LibraryStore&) = delete;

    // The store the screens share: the one open now for folder (empty: the
    // user's data folder), else a new one. It closes with its last holder, so
    // the next screen's store reads everything the last one wrote.
    static std::shared_ptr<LibraryStore> Shared(engine::MainThreadQueue& main, const std::string& folder = {});

    static std::string KeyForVideoId(const std::string& id) { return "video:" + id; }
    static std::string KeyForVideoId(long long id) { return KeyForVideoId(std::to_string(id)); }

    // The first read's answer is in (rows, or none when the file could not be used).
    bool loaded() const { return loaded_; }
    // Runs done on the main thread once loaded: at once when it is, else when
    // the answer arrives, at the latest when the store closes (which then
    // waits for the read, up to the lock wait). done is handed the store, so
    // it needs no pointer of its own (one it held would keep the store alive
    // through its own list).
    void whenLoaded(std::function<void(LibraryStore&)> done);
    // Waits for the first read and takes its answer in, for code without a
    // frame loop (tools, benchmarks, tests). Blocks up to the lock wait.
    void waitLoaded();

    // False when the store runs in memory only (nothing will be kept); known once loaded.
    bool persistent() const { return persistent_; }
    const std::string& path() const { return path_; }

    std::optional<LocalFileState> get(const std::string& key) const;
    void put(const LocalFileState& state);
    void forget(const std::string& key);
    void flush();

    static constexpr int kLockWaitMs = 2000;

private:
    struct Db;
    // Unreadable: not a database (moved aside); Unusable: cannot be opened or
    // written as it is (left alone); Newer: a later schema (left alone).
    enum class OpenResult { Open, Unreadable, Unusable, Newer };
    // Writer thread, before the first batch.
    void open();
    OpenResult openAt(const std::string& path);
    void moveAside(const std::string& why);
    void writerLoop();
    // Main thread: takes the first read's rows in and runs the waiting callbacks.
    void adopt();

    const std::string folder_, path_;
    // Main thread.
    bool loaded_ = false;
    bool persistent_ = false;
    std::map<std::string, LocalFileState> cache_;
    std::set<std::string> changedBeforeLoad_;  // their stored rows are replaced
    std::vector<std::function<void(LibraryStore&)>> onLoaded_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // the posted answer finds the store through it

    // Writer thread until readDone_ is set.
    std::string lastError_;
    std::map<std::string, LocalFileState> read_;
    bool readPersistent_ = false;

    std::mutex mutex_;  // guards the members up to writer_
    std::condition_variable wake_, idle_;
    std::map<std::string, std::optional<LocalFileState>> pending_;  // none: delete
    std::uint64_t queued_ = 0, written_ = 0;
    bool readDone_ = false;    // read_ and readPersistent_ may be taken
    bool writerDone_ = false;  // nothing more will be written
    bool stopping_ = false;
    std::unique_ptr<Db> db_;  // writer thread
    std::thread writer_;
};
