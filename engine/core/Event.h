#pragma once
// Multicast event: handlers run in subscription order. Subscribing or
// unsubscribing from inside a handler is safe: an invocation works on the
// list as it was when it began, and skips handlers removed meanwhile.
// Main thread only.
#include <functional>
#include <memory>
#include <vector>

namespace engine {

using SubscriptionId = unsigned long long;

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    SubscriptionId subscribe(Handler handler) {
        auto entry = std::make_shared<Entry>(Entry{nextId_++, std::move(handler), true});
        entries_.push_back(entry);
        return entry->id;
    }

    void unsubscribe(SubscriptionId id) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->live = false;
                entries_.erase(it);
                return;
            }
        }
    }

    bool hasSubscribers() const { return !entries_.empty(); }
    size_t subscriberCount() const { return entries_.size(); }
    void clear() {
        for (auto& e : entries_) e->live = false;
        entries_.clear();
    }

    void invoke(Args... args) const {
        auto snapshot = entries_;
        for (auto& e : snapshot)
            if (e->live) e->handler(args...);
    }

private:
    struct Entry {
        SubscriptionId id;
        Handler handler;
        bool live;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    SubscriptionId nextId_ = 1;
};

// Unsubscribes when it goes out of scope; for members of components that can
// be destroyed before the event's owner.
template <typename... Args>
class ScopedSubscription {
public:
    ScopedSubscription() = default;
    ScopedSubscription(Event<Args...>& event, typename Event<Args...>::Handler handler)
        : event_(&event), id_(event.subscribe(std::move(handler))) {}
    ~ScopedSubscription() { reset(); }
    ScopedSubscription(ScopedSubscription&& o) noexcept : event_(o.event_), id_(o.id_) { o.event_ = nullptr; }
    ScopedSubscription& operator=(ScopedSubscription&& o) noexcept {
        if (this != &o) {
            reset();
            event_ = o.event_;
            id_ = o.id_;
            o.event_ = nullptr;
        }
        return *this;
    }
    void reset() {
        if (event_) event_->unsubscribe(id_);
        event_ = nullptr;
    }
    bool active() const { return event_ != nullptr; }

private:
    Event<Args...>* event_ = nullptr;
    SubscriptionId id_ = 0;
};

}  // namespace engine
