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
// Threading: get/put/forget on the main thread. The file is read once when the
// store opens; writes are coalesced per key and written by the store's own
// writer thread (one transaction per batch, in order). flush() waits for
// everything put so far to be committed.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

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

    // folder empty: the user's data folder.
    explicit LibraryStore(std::string folder = {});
    ~LibraryStore();
    LibraryStore(const LibraryStore&) = delete;
    LibraryStore& operator=(const LibraryStore&) = delete;

    static std::string KeyForVideoId(long long id) { return "video:" + std::to_string(id); }

    // False when the store runs in memory only (nothing will be kept).
    bool persistent() const { return persistent_; }
    const std::string& path() const { return path_; }

    std::optional<LocalFileState> get(const std::string& key) const;
    void put(const LocalFileState& state);
    void forget(const std::string& key);
    void flush();

private:
    struct Db;
    // Unreadable: not a database (moved aside); Unusable: cannot be opened or
    // written as it is (left alone); Newer: a later schema (left alone).
    enum class OpenResult { Open, Unreadable, Unusable, Newer };
    void open();
    OpenResult openAt(const std::string& path);
    void moveAside(const std::string& why);
    void writerLoop();

    std::string folder_, path_;
    std::string lastError_;
    bool persistent_ = false;
    std::map<std::string, LocalFileState> cache_;  // main thread

    std::mutex mutex_;  // guards the members up to writer_
    std::condition_variable wake_, idle_;
    std::map<std::string, std::optional<LocalFileState>> pending_;  // none: delete
    std::uint64_t queued_ = 0, written_ = 0;
    bool stopping_ = false;
    std::unique_ptr<Db> db_;  // writer thread after open
    std::thread writer_;
};
