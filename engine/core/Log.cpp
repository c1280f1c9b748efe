/*
 * Hands each log line to every installed sink and then to standard error, unless at least one sink
 * silences that. A single mutex guards the sink list and stays locked while sinks run, so a sink
 * must not add or remove sinks either. LogCapture is built on such a sink and keeps its lines
 * under a second mutex, since its readers do not take the log's lock.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>

namespace engine {

namespace {
struct SinkEntry {
    int id;
    Log::Sink sink;
    bool silenceStderr;
};
// A function-local static is built on first use, so code that logs during static initialization
// finds the mutex ready; sinks() does the same for the list.
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
std::vector<SinkEntry>& sinks() {
    static std::vector<SinkEntry> s;
    return s;
}
int nextSinkId = 1;
}  // namespace

std::string_view toString(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::info(std::string_view text) { write(LogLevel::Info, text); }
void Log::warning(std::string_view text) { write(LogLevel::Warning, text); }
void Log::error(std::string_view text) { write(LogLevel::Error, text); }

void Log::write(LogLevel level, std::string_view text) {
    LogLine line{level, std::string(text)};
    std::lock_guard lock(logMutex());
    bool toStderr = true;
    for (auto& entry : sinks()) {
        entry.sink(line);
        if (entry.silenceStderr) toStderr = false;
    }
    if (toStderr) {
        // data() can go to %s only because toString returns views of whole string literals, which
        // end in a zero.
        std::fprintf(stderr, "[%s] %s\n", toString(level).data(), line.text.c_str());
    }
}

int Log::addSink(Sink sink, bool silenceStderr) {
    std::lock_guard lock(logMutex());
    int id = nextSinkId++;
    sinks().push_back({id, std::move(sink), silenceStderr});
    return id;
}

void Log::removeSink(int id) {
    std::lock_guard lock(logMutex());
    auto& s = sinks();
    s.erase(std::remove_if(s.begin(), s.end(), [id](const SinkEntry& e) { return e.id == id; }), s.end());
}

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<LogLine> lines;
};

LogCapture::LogCapture(bool silenceStderr) : state_(new State) {
    // The sink captures the heap-allocated State, which must therefore outlive its registration.
    State* st = state_;
    sinkId_ = Log::addSink(
        [st](const LogLine& line) {
            std::lock_guard lock(st->mutex);
            st->lines.push_back(line);
        },
        silenceStderr);
}

LogCapture::~LogCapture() {
    // Comes before the delete: removeSink waits on the log's lock for a write in progress, so no
    // sink call can reach the state once it returns.
    Log::removeSink(sinkId_);
    delete state_;
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

std::vector<std::string> LogCapture::texts(LogLevel level) const {
    std::vector<std::string> out;
    // lines() returns a copy, so the scan runs without the lock and other threads can go on
    // logging meanwhile.
    for (auto& l : lines())
        if (l.level == level) out.push_back(l.text);
    return out;
}

bool LogCapture::contains(std::string_view fragment) const { return count(fragment) > 0; }

bool LogCapture::contains(LogLevel level, std::string_view fragment) const {
    for (auto& l : lines())
        if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
    return false;
}

size_t LogCapture::count(std::string_view fragment) const {
    size_t n = 0;
    for (auto& l : lines())
        if (l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

void LogCapture::clear() {
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
}

}  // namespace engine
