#pragma once
// The console log. Every line has a level; the default sink writes
// "[info] text" to standard error. Tests capture lines with LogCapture.
//
// Threading: write() may be called from any thread; sinks run under the log's
// lock, so a sink must not log.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

std::string_view toString(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(const LogLine&)>;

    static void info(std::string_view text);
    static void warning(std::string_view text);
    static void error(std::string_view text);
    static void write(LogLevel level, std::string_view text);

    // Returns an id for removeSink. While any sink is installed, standard
    // error still gets the line unless quiet is set by a sink owner.
    static int addSink(Sink sink, bool silenceStderr);
    static void removeSink(int id);
};

// Records every line written while it lives (from any thread). Silences
// standard error by default so test output stays readable.
class LogCapture {
public:
    explicit LogCapture(bool silenceStderr = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    std::vector<std::string> texts(LogLevel level) const;
    bool contains(std::string_view fragment) const;
    bool contains(LogLevel level, std::string_view fragment) const;
    size_t count(std::string_view fragment) const;
    void clear();

private:
    struct State;
    State* state_;
    int sinkId_;
};

}  // namespace engine
