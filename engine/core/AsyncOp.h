#pragma once
// An operation that completes on another thread and is resumed on the main
// thread. The worker side holds an AsyncCompleter; complete() posts the value
// to the engine's main-thread queue, so the awaiting routine sees it at its
// next resume. If the routine was stopped meanwhile the value is dropped; if
// the engine is gone, complete() does nothing.
//
//   auto [op, done] = makeAsync<int>(engine.mainThread());
//   std::thread([done] { done.complete(42); }).detach();
//   int v = co_await op;
#include <memory>
#include <optional>
#include <utility>

#include "engine/core/MainThreadQueue.h"
#include "engine/core/Routine.h"

namespace engine {

template <typename T>
struct AsyncState {
    bool ready = false;  // main thread only
    std::optional<T> value;
};

template <typename T>
class AsyncOp {
public:
    AsyncOp() = default;
    explicit AsyncOp(std::shared_ptr<AsyncState<T>> s) : state_(std::move(s)) {}

    bool ready() const { return state_ && state_->ready; }
    T& value() { return *state_->value; }

    struct Awaiter {
        std::shared_ptr<AsyncState<T>> state;
        bool await_ready() const noexcept { return state->ready; }
        void await_suspend(Routine::Handle h) const {
            RoutineWait w;
            w.kind = RoutineWait::Kind::Until;
            auto s = state;
            w.ready = [s] { return s->ready; };
            detail::suspendOn(h, std::move(w));
        }
        T await_resume() const { return std::move(*state->value); }
    };
    Awaiter operator co_await() const { return {state_}; }

private:
    std::shared_ptr<AsyncState<T>> state_;
};

template <typename T>
class AsyncCompleter {
public:
    AsyncCompleter(MainThreadPoster poster, std::shared_ptr<AsyncState<T>> s)
        : poster_(std::move(poster)), state_(std::move(s)) {}

    // Any thread. Only the first completion counts.
    void complete(T value) const {
        auto s = state_;
        poster_.post([s, v = std::move(value)]() mutable {
            if (s->ready) return;
            s->value = std::move(v);
            s->ready = true;
        });
    }

private:
    MainThreadPoster poster_;
    std::shared_ptr<AsyncState<T>> state_;
};

template <typename T>
std::pair<AsyncOp<T>, AsyncCompleter<T>> makeAsync(MainThreadQueue& queue) {
    auto s = std::make_shared<AsyncState<T>>();
    return {AsyncOp<T>(s), AsyncCompleter<T>(queue.poster(), s)};
}

}  // namespace engine
