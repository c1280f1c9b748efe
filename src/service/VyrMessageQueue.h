#pragma once
// A first-in-first-out queue of the service bridge, filled by the service's
// callback threads and drained on the main thread. Every operation takes the
// queue's own lock.
//
// A bound (for the queues nothing drains yet) keeps the newest items: when
// full, the oldest one is dropped and counted.
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

namespace VyrSDK {

template <typename T>
class VyrMessageQueue {
public:
    // 0: unbounded.
    explicit VyrMessageQueue(std::size_t bound = 0) : bound_(bound) {}

    void Enqueue(T item) {
        std::lock_guard lock(mutex_);
        if (bound_ && items_.size() >= bound_) {
            items_.pop_front();
            ++dropped_;
        }
        items_.push_back(std::move(item));
    }
    std::optional<T> TryDequeue() {
        std::lock_guard lock(mutex_);
        if (items_.empty()) return std::nullopt;
        T item = std::move(items_.front());
        items_.pop_front();
        return item;
    }
    std::size_t Count() const {
        std::lock_guard lock(mutex_);
        return items_.size();
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        items_.clear();
    }
    std::size_t Bound() const { return bound_; }
    std::size_t Dropped() const {
        std::lock_guard lock(mutex_);
        return dropped_;
    }

private:
    mutable std::mutex mutex_;
    std::deque<T> items_;       // guarded by mutex_
    std::size_t dropped_ = 0;   // guarded by mutex_
    const std::size_t bound_;
};

}  // namespace VyrSDK
