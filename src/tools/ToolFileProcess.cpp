/*
 * Reads, writes and lists local files, mostly with plain system calls, and tells Android's media
 * scanner about a file. The read and write helpers at the top report failure by throwing, and the
 * public methods decide who sees it: the JSON pair, SaveFileToLocal and the background reader
 * catch and log, while ReadFileByFileStream and WriteFileByFileStream let the exception reach the
 * caller. The folder searches share listFiles and collectByType, which append to a list owned by
 * the caller.
 */
#include "tools/ToolFileProcess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "app/Debug.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Platform.h"
#include "tools/ToolSafePath.h"

namespace fs = std::filesystem;

namespace {

// Closes on every path out.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor twice, and by then the number may belong to another
    // file.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // close() reports delayed write errors, so writers check it.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Call it straight after the failing system call, since another call in between may overwrite
// errno.
[[noreturn]] void throwErrno(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

// O_CREAT makes a missing file appear on disk as an empty one, so reading it gives no bytes
// instead of an error.
int openForRead(const std::string& path) {
    int fd = ::open(engine::Platform::mapDevicePath(path).c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) throwErrno("cannot open \"" + path + "\"");
    return fd;
}

// Reads up to size bytes; 0 at the end of the file.
size_t readSome(int fd, std::uint8_t* buffer, size_t size, const std::string& path) {
    // A read interrupted by a signal before any byte arrived is tried again. Other errors throw,
    // so with a non-empty buffer 0 can only mean the end.
    for (;;) {
        ssize_t n = ::read(fd, buffer, size);
        if (n >= 0) return size_t(n);
        if (errno != EINTR) throwErrno("cannot read \"" + path + "\"");
    }
}

// flags decides about a missing file: with O_CREAT it is made, with 0 the open fails. O_TRUNC
// empties an existing file at once, so a later failure can leave it incomplete.
void writeAll(const std::string& path, std::span<const std::uint8_t> bytes, int flags) {
    Fd fd(::open(engine::Platform::mapDevicePath(path).c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | flags, 0644));
    if (fd.get() < 0) throwErrno("cannot open \"" + path + "\"");
    size_t done = 0;
    while (done < bytes.size()) {
        // write() may take only a part: if 4 of 10 bytes are accepted, done is 4 and the next call
        // offers the other 6.
        ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throwErrno("cannot write \"" + path + "\"");
        }
        done += size_t(n);
    }
    // release() gives up ownership first, so the destructor finds -1 and does not close the number
    // again.
    if (::close(fd.release()) != 0) throwErrno("cannot write \"" + path + "\"");
}

// An empty tail matches any string, so an empty fileType collects every file that was listed.
bool endsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The files directly in dir, in listing order; false if dir is not a folder.
bool listFiles(const std::string& deviceDir, std::vector<std::string>& out, std::vector<fs::path>* subfolders) {
    const std::string dir = engine::Platform::mapDevicePath(deviceDir);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return false;
    // Absolute names stay valid if the working directory changes later. If this fails, the mapped
    // path is used as it is.
    fs::path base = fs::absolute(dir, ec);
    if (ec) base = dir;
    fs::directory_iterator it(base, ec), end;
    // A folder that exists but cannot be opened is logged and returns true with nothing added.
    if (ec) {
        Tools::Debug::LogError("ToolFileProcess==>cannot list \"" + dir + "\": " + ec.message());
        return true;
    }
    for (; it != end; it.increment(ec)) {
        // An error part way ends the walk quietly and keeps the files found so far.
        if (ec) break;
        std::error_code typeError;
        if (it->is_regular_file(typeError)) {
            // Names ending in ".meta" are dropped here, so a search for that type finds nothing.
            std::string name = it->path().filename().string();
            if (!endsWith(name, ".meta")) out.push_back((base / name).string());
        } else if (subfolders && it->is_directory(typeError)) {
            subfolders->push_back(it->path());
        }
    }
    return true;
}

void collectByType(const std::string& dir, const std::string& fileType, std::vector<std::string>& listfile,
                   std::set<std::pair<dev_t, ino_t>>* visited) {
    // visited is also the switch for recursion: null means this folder only. stat follows symbolic
    // links, so a link back to a parent gives a device and inode already in the set, and the walk
    // stops there instead of looping.
    if (visited) {
        struct stat st {};
        if (::stat(engine::Platform::mapDevicePath(dir).c_str(), &st) != 0 ||
            !visited->insert({st.st_dev, st.st_ino}).second)
            return;
    }
    std::vector<std::string> files;
    std::vector<fs::path> subfolders;
    if (!listFiles(dir, files, visited ? &subfolders : nullptr)) return;
    // A folder's own matches go in before those of its subfolders.
    for (auto& f : files)
        if (endsWith(f, fileType)) listfile.push_back(std::move(f));
    if (visited)
        for (const auto& sub : subfolders) collectByType(sub.string(), fileType, listfile, visited);
}

}  // namespace

// out is assigned only after the whole text has parsed. A missing file, a read error or bad JSON,
// an empty file included, returns false and leaves out as it was. The path is opened as given,
// without mapDevicePath.
bool ToolFileProcess::ReadJsonFile(const std::string& path, LumoraSpace::Json& out) {
    try {
        Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.get() < 0) throwErrno("cannot open \"" + path + "\"");
        std::string text;
        std::uint8_t buffer[65536];
        while (size_t n = readSome(fd.get(), buffer, sizeof buffer, path))
            text.append(reinterpret_cast<char*>(buffer), n);
        out = LumoraSpace::Json::parse(text);
        return true;
    } catch (const std::exception& e) {
        Tools::Debug::LogError(std::string("ReadJson==>") + e.what());
        return false;
    }
}

void ToolFileProcess::ReadJsonShapeError(const std::string& path, const char* expected) {
    Tools::Debug::LogError("ReadJson==>\"" + path + "\" does not hold " + expected);
}

// Invalid UTF-8 is written as the replacement character instead of making dump throw. With flags 0
// the file must already exist, and a failure shows only in the log.
void ToolFileProcess::SaveJsonFile(const std::string& path, const LumoraSpace::Json& json) {
    try {
        // Encoded first, so a value that cannot be written never empties the file.
        std::string text = json.dump(2, ' ', false, LumoraSpace::Json::error_handler_t::replace) + "\n";
        writeAll(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), 0);
    } catch (const std::exception& e) {
        Tools::Debug::LogError(std::string("SaveJson==>") + e.what());
    }
}

// No value means the path is not a folder; an empty list means that no file was listed.
std::optional<std::vector<std::string>> ToolFileProcess::GetFilesFullName(const std::string& pathDirectory) {
    std::vector<std::string> files;
    if (!listFiles(pathDirectory, files, nullptr)) return std::nullopt;
    return files;
}

// Appends without clearing listfile, so several calls can gather into one list.
void ToolFileProcess::GetFilesFullNameByType(const std::string& pathDirectory, const std::string& fileType,
                                             std::vector<std::string>& listfile) {
    collectByType(pathDirectory, fileType, listfile, nullptr);
}

void ToolFileProcess::GetChildsFilesFullNameByType(const std::string& pathDirectory, const std::string& fileType,
                                                   std::vector<std::string>& listfile) {
    // One set serves the whole walk, so a folder reached by two routes is listed once.
    std::set<std::pair<dev_t, ino_t>> visited;
    collectByType(pathDirectory, fileType, listfile, &visited);
}

ToolFileProcess::Bytes ToolFileProcess::ReadFileByFileStream(const std::string& filePath, long readLength) {
    // A buffer of size 0 would make read() return 0, which the loop takes for the end of the file,
    // and a negative length would convert to a huge size_t.
    if (readLength < 1) throw std::invalid_argument("ReadFileByFileStream: readLength must be at least 1");
    Fd fd(openForRead(filePath));
    Bytes out;
    // A chunk larger than this reads the same bytes with a bigger buffer only.
    Bytes chunk(std::min<size_t>(static_cast<size_t>(readLength), size_t(16) << 20));
    while (size_t n = readSome(fd.get(), chunk.data(), chunk.size(), filePath))
        out.insert(out.end(), chunk.begin(), chunk.begin() + std::ptrdiff_t(n));  // n <= chunk.size()
    return out;
}

// Both callbacks run on the detached thread, not the caller's. Cancellation is looked at between
// chunks; after it, as after an error, callComplete is not called.
engine::CancelToken ToolFileProcess::ReadFileByFileStreamAsync(const std::string& filePath,
                                                               std::function<void(Bytes)> callComplete,
                                                               std::function<void(long)> callProgress) {
    engine::CancelToken token;
    std::thread([token, filePath, callComplete = std::move(callComplete), callProgress = std::move(callProgress)] {
        // An exception leaving a thread function would end the process, so it is logged here.
        try {
            Fd fd(openForRead(filePath));
            constexpr size_t kChunk = 1 << 20;
            Bytes out;
            while (!token.cancelled()) {
                size_t old = out.size();
                // Grows by a full chunk, reads in place, then cuts back to what arrived. A file of
                // 2.5 MiB typically reports 1048576, 2097152 and 2621440 bytes, and the next read
                // returns 0 and ends the loop.
                out.resize(old + kChunk);
                size_t n = readSome(fd.get(), out.data() + old, kChunk, filePath);
                out.resize(old + n);
                if (n == 0) break;
                if (callProgress) callProgress(long(out.size()));
                // With chunks of 1 MiB this pause holds reading to about 10 MiB a second at most.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            if (!token.cancelled() && callComplete) callComplete(std::move(out));
        } catch (const std::exception& e) {
            Tools::Debug::LogError(std::string("ReadFileByFileStreamAsync==>") + e.what());
        }
    }).detach();
    return token;
}

// Creates the file or replaces its content, but does not create its folder.
void ToolFileProcess::WriteFileByFileStream(const std::string& filePath, std::span<const std::uint8_t> fileBytes) {
    writeAll(filePath, fileBytes, O_CREAT);
    Tools::Debug::Log("WriteFileByFileStream==>写入完成：path:" + filePath);
}

// Writes the bytes of the view as they stand, with no terminating NUL added.
void ToolFileProcess::WriteFileByFileStream(const std::string& filePath, std::string_view writeInfo) {
    WriteFileByFileStream(filePath,
                          std::span(reinterpret_cast<const std::uint8_t*>(writeInfo.data()), writeInfo.size()));
}

void ToolFileProcess::SaveFileToLocal(std::span<const std::uint8_t> fileBytes, const std::string& directoryPath,
                                      const std::string& fileName, const std::function<void()>& callComplete) {
    const std::string path = directoryPath + "/" + fileName;
    try {
        // Checked before create_directories, so a refused name leaves no new folder behind.
        if (!ToolSafePath::IsSafeName(fileName)) throw std::invalid_argument("not a file name: \"" + fileName + "\"");
        std::error_code ec;
        fs::create_directories(engine::Platform::mapDevicePath(directoryPath), ec);
        if (ec) throw std::system_error(ec, "cannot create \"" + directoryPath + "\"");
        writeAll(path, fileBytes, O_CREAT);
    } catch (const std::exception& e) {
        Tools::Debug::LogError(std::string("保存文件到本地 Error：") + e.what());
        return;
    }
    Tools::Debug::Log("保存文件到本地：" + path);
    // Outside the try block, so an exception from the callback reaches the caller and is not
    // logged as a failed save.
    if (callComplete) callComplete();
}

void ToolFileProcess::RefreshDCIM(const std::string& filePath) {
    Tools::Debug::Log("安卓端刷新相册：" + filePath);
    if (!engine::Platform::isAndroid()) return;  // the desktop has no gallery to tell
    using namespace engine::java;
    JavaRef activity = JavaBridge::currentActivity();
    JavaClass scanner("android.media.MediaScannerConnection");
    JavaRef connection = scanner.newObject({activity, std::monostate{}});
    // Asks the scanner to index this one path. No listener is passed, so nothing here learns when
    // the scan has finished.
    scanner.callStatic("scanFile", {activity, StringArray{filePath}, std::monostate{}, std::monostate{}});
}
