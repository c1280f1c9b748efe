/*
 * Runs queued tasks on a fixed set of threads that sleep on a condition variable. Tasks start in
 * the order they were queued but may finish in another.
 */
#include "engine/core/WorkerPool.h"

namespace engine {

WorkerPool::WorkerPool(unsigned threads) {
    if (threads == 0) threads = 1;
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { loop(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

void WorkerPool::submit(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        queue_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void WorkerPool::loop() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Tested before the queue, so a stopping pool starts nothing more.
            if (stopping_) return;
            task = std::move(queue_.front());
            queue_.pop_front();
            // Counted under the same lock as the removal, so idle() cannot miss a task between
            // queue and run.
            ++running_;
        }
        // Runs unlocked, so a task may itself call submit().
        task();
        task = nullptr;  // what it holds goes before it counts as done
        std::lock_guard lock(mutex_);
        --running_;
    }
}

bool WorkerPool::idle() const {
    std::lock_guard lock(mutex_);
    return queue_.empty() && running_ == 0;
}

}  // namespace engine
