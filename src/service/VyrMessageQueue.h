#pragma once
// A first-in-first-out queue of the service bridge, filled by the service's
// callback threads and drained on the main thread. Every operation takes the
// queue's own lock.
//
// A bound (for the queues nothing drains yet) keeps the newest items: when
// full, the oldest one is dropped and counted, with one warning line per
// burst (a burst ends once the queue is below its bound again). The key and
// app-ready queues are unbounded: every event is kept and dispatched, one
// per frame, in arrival order.
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "engine/core/Log.h"

namespace VyrSDK {

template <typename T>
class VyrMessageQueue {
public:
    // 0: unbounded. name: the queue's name in the overflow warning.
    explicit VyrMessageQueue(std::size_t bound = 0, const char* name = "VyrMessageQueue")
        : bound_(bound), name_(name) {}

    void Enqueue(T item) {
        bool burstStarts = false;
        {
            std::lock_guard lock(mutex_);
            if (bound_ && items_.size() >= bound_) {
                items_.pop_front();
                ++dropped_;
                burstStarts = !inBurst_;
                inBurst_ = true;
            } else if (items_.size() + 1 < bound_) {
                inBurst_ = false;
            }
            items_.push_back(std::move(item));
        }
        // Logged after unlocking: the log takes its own lock.
        if (burstStarts)
            engine::Log::warning(std::string(name_) + "==>full (" + std::to_string(bound_) +
                                 "): dropping the oldest messages");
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
    std::deque<T> items_;      // guarded by mutex_
    std::size_t dropped_ = 0;  // guarded by mutex_
    bool inBurst_ = false;     // guarded by mutex_
    const std::size_t bound_;
    const char* const name_;
};

}  // namespace VyrSDK
