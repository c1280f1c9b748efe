#pragma once
// A few background threads for blocking work (file walks, decoding, reads).
// Results go back through the main-thread queue (see AsyncOp.h). Tasks that
// can be abandoned take a CancelToken and check it. The destructor cancels
// nothing by itself: it waits for running tasks and drops queued ones.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/AsyncOp.h"

namespace engine {

class CancelToken {
public:
    CancelToken() : flag_(std::make_shared<std::atomic<bool>>(false)) {}
    void cancel() const { flag_->store(true); }
    bool cancelled() const { return flag_->load(); }

private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

class WorkerPool {
public:
    explicit WorkerPool(unsigned threads = 2);
    // A pool without threads: tasks wait and are dropped with it (the
    // engine's pool while it shuts down).
    struct Idle {};
    explicit WorkerPool(Idle) {}
    ~WorkerPool();

    void submit(std::function<void()> task);
    // No task queued or running (a task queued from a running one counts).
    bool idle() const;

    // Runs fn on a worker; its result completes the returned operation on
    // the main thread.
    template <typename Fn>
    auto run(MainThreadQueue& queue, Fn fn) -> AsyncOp<decltype(fn())> {
        using R = decltype(fn());
        auto [op, done] = makeAsync<R>(queue);
        submit([fn = std::move(fn), done = done]() mutable { done.complete(fn()); });
        return op;
    }

private:
    void loop();

    mutable std::mutex mutex_;  // guards queue_, running_, stopping_
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    unsigned running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace engine
