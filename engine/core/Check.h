#pragma once
// Checks of preconditions that stay on in every build. A failed check writes
// one error line, "<message> [<file>:<line>]", and calls the check handler;
// the message names the fix. VYR_CHECK is an expression that reads true when
// the condition holds, so the caller refuses the call and carries on:
//
//   if (!VYR_CHECK(parent != this, "... pick another parent")) return;
//
// VYR_CHECK_FATAL is for the preconditions nothing can carry on from (a
// reference to memory that is gone): after the line and the handler it aborts.
//
// Tests: the test support installs a handler that fails the running test;
// CheckCapture takes the failures over while it lives and records them, so a
// test can show that the message is the right one.
//
// Threading: checks may fail on any thread; the handler runs on that thread.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct CheckFailure {
    std::string message;
    std::string condition;
    std::string where;  // "file:line"
};

using CheckHandler = std::function<void(const CheckFailure&)>;

// Replaces the handler (none: only the log line); returns the previous one.
CheckHandler setCheckHandler(CheckHandler handler);

// Always returns false, so VYR_CHECK reads as the condition.
bool checkFailed(const char* condition, std::string_view message, const char* file, int line);
[[noreturn]] void checkFailedFatal(const char* condition, std::string_view message, const char* file, int line);

// Records failed checks while it lives instead of passing them on.
class CheckCapture {
public:
    CheckCapture();
    ~CheckCapture();
    CheckCapture(const CheckCapture&) = delete;
    CheckCapture& operator=(const CheckCapture&) = delete;

    std::vector<CheckFailure> failures() const;
    // True when some failure's message contains fragment.
    bool contains(std::string_view fragment) const;
    size_t count() const;

private:
    struct State;
    State* state_;
    CheckHandler previous_;
};

}  // namespace engine

#define VYR_CHECK(cond, message) \
    (static_cast<bool>(cond) ? true : ::engine::checkFailed(#cond, (message), __FILE__, __LINE__))

#define VYR_CHECK_FATAL(cond, message) \
    (static_cast<bool>(cond) ? void(0) : ::engine::checkFailedFatal(#cond, (message), __FILE__, __LINE__))
