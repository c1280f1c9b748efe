/*
 * Turns a failed check into one logged error line and a call to the installed handler, then either
 * returns false to the caller or aborts. The handler is one process-wide slot behind a mutex, so
 * it can be swapped on one thread while a check fails on another. CheckCapture borrows that slot
 * while it lives and puts the earlier handler back, so nested captures must end in reverse order.
 */
#include "engine/core/Check.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/core/Log.h"

namespace engine {

namespace {
std::mutex& handlerMutex() {
    static std::mutex m;
    return m;
}
CheckHandler& currentHandler() {
    static CheckHandler h;
    return h;
}

CheckFailure report(const char* condition, std::string_view message, const char* file, int line) {
    const char* slash = std::strrchr(file, '/');
    CheckFailure f{std::string(message), condition, std::string(slash ? slash + 1 : file) + ":" + std::to_string(line)};
    Log::error(f.message + " [" + f.where + "]");
    CheckHandler handler;
    {
        std::lock_guard lock(handlerMutex());
        handler = currentHandler();
    }
    // Called outside the lock: a handler may log or check again.
    if (handler) handler(f);
    return f;
}
}  // namespace

CheckHandler setCheckHandler(CheckHandler handler) {
    std::lock_guard lock(handlerMutex());
    CheckHandler old = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return old;
}

bool checkFailed(const char* condition, std::string_view message, const char* file, int line) {
    report(condition, message, file, line);
    return false;
}

void checkFailedFatal(const char* condition, std::string_view message, const char* file, int line) {
    report(condition, message, file, line);
    std::abort();
}

struct CheckCapture::State {
    mutable std::mutex mutex;
    std::vector<CheckFailure> failures;
};

CheckCapture::CheckCapture() : state_(new State) {
    State* st = state_;
    previous_ = setCheckHandler([st](const CheckFailure& f) {
        std::lock_guard lock(st->mutex);
        st->failures.push_back(f);
    });
}

CheckCapture::~CheckCapture() {
    // The installed lambda holds a raw pointer to state_, so it is replaced before the state is
    // freed.
    setCheckHandler(std::move(previous_));
    delete state_;
}

std::vector<CheckFailure> CheckCapture::failures() const {
    std::lock_guard lock(state_->mutex);
    return state_->failures;
}

bool CheckCapture::contains(std::string_view fragment) const {
    // failures() returns a copy, so the search runs without the lock.
    for (const CheckFailure& f : failures())
        if (f.message.find(fragment) != std::string::npos) return true;
    return false;
}

size_t CheckCapture::count() const {
    std::lock_guard lock(state_->mutex);
    return state_->failures.size();
}

}  // namespace engine
