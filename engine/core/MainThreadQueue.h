#pragma once
// Work posted from any thread to run on the main thread at the start of the
// next frame. Posters hold the queue weakly: posting after the engine is gone
// is a no-op that returns false.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue;

class MainThreadPoster {
public:
    MainThreadPoster() = default;
    bool post(std::function<void()> task) const;

private:
    friend class MainThreadQueue;
    struct Shared;
    explicit MainThreadPoster(std::weak_ptr<Shared> s) : shared_(std::move(s)) {}
    std::weak_ptr<Shared> shared_;
};

class MainThreadQueue {
public:
    MainThreadQueue();
    ~MainThreadQueue();

    bool post(std::function<void()> task) { return poster().post(std::move(task)); }
    MainThreadPoster poster() const { return MainThreadPoster(shared_); }

    // Main thread: runs everything posted so far. Items are taken out under
    // the lock and run after unlocking, so a task may post again (it runs in
    // the next drain).
    size_t drain();

private:
    std::shared_ptr<MainThreadPoster::Shared> shared_;
};

struct MainThreadPoster::Shared {
    std::mutex mutex;  // guards tasks
    std::vector<std::function<void()>> tasks;
};

}  // namespace engine
