/*
 * Passes tasks from any thread to the one that calls drain(), through a mutex-guarded list that
 * posters reach by weak pointer.
 */
#include "engine/core/MainThreadQueue.h"

namespace engine {

bool MainThreadPoster::post(std::function<void()> task) const {
    // Keeps the mutex and list alive until the push is done, even if the queue is destroyed
    // meanwhile.
    auto s = shared_.lock();
    if (!s) return false;
    std::lock_guard lock(s->mutex);
    s->tasks.push_back(std::move(task));
    return true;
}

MainThreadQueue::MainThreadQueue() : shared_(std::make_shared<MainThreadPoster::Shared>()) {}
MainThreadQueue::~MainThreadQueue() = default;

size_t MainThreadQueue::drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(shared_->mutex);
        batch.swap(shared_->tasks);
    }
    for (auto& t : batch) t();
    return batch.size();
}

}  // namespace engine
