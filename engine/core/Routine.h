#pragma once
// Routines: C++20 coroutines that advance across frames on the component that
// started them (Component::startRoutine). A routine suspends on one of the
// waits below; the scheduler resumes it once per frame, after the per-frame
// hooks, when its wait is over.
//
//   Routine Blink(Component& c) {
//       co_await NextFrame{};
//       co_await WaitSeconds{0.5};          // scaled time
//       co_await WaitRealSeconds{1.0};      // unaffected by time scale
//       co_await WaitUntil{[&] { return ready; }};
//       co_await Other();                    // nested routine, same owner
//       int n = co_await someAsyncOp;        // AsyncOp<int>, see AsyncOp.h
//   }
//
// A Routine object owns its coroutine frame until it is started or awaited.
// Nested frames are owned by the awaiting frame, so stopping the outer routine
// destroys the whole chain. An unhandled exception is logged and ends that
// routine only. Main thread only.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <new>
#include <functional>
#include <utility>

namespace engine {

class RoutineScheduler;

struct RoutineWait {
    enum class Kind : uint8_t { Frame, ScaledTime, RealTime, Until };
    Kind kind = Kind::Frame;
    long frame = 0;               // Frame: resume once the frame count is past this
    double until = 0;             // ScaledTime / RealTime: resume once the clock reaches this
    std::function<bool()> ready;  // Until: resume once this returns true
};

struct RoutineRecord;  // the scheduler's own part of a started routine (RoutineScheduler.h)

// Shared by every frame of one started routine. It lives in the outermost
// frame's promise, so the scheduler's pass finds it on the cache line that
// resuming the routine reads anyway, and it goes with that frame. Only what a
// wait and the pass touch is here, so the frame stays small.
struct RoutineState {
    std::coroutine_handle<> leaf;      // innermost suspended frame: the one to resume
    const long* frameCount = nullptr;  // the engine's frame counter, read by every NextFrame
    RoutineScheduler* scheduler = nullptr;
    RoutineWait::Kind waitKind = RoutineWait::Kind::Frame;
    bool done = false;
    bool executing = false;
    bool stopRequested = false;  // stopped while executing: destroyed once it suspends
    long waitFrame = 0;          // Frame: resume once the frame count is past this
    double waitUntil = 0;        // ScaledTime / RealTime: resume once the clock reaches this
    RoutineRecord* record = nullptr;
};

class [[nodiscard]] Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;         // the outermost frame's own, once started
        RoutineState own;                      // used only when this frame is the outermost one
        std::coroutine_handle<> continuation;  // the awaiting frame, for nested routines

        // Frames start on a cache line and fill whole lines: a short routine's
        // frame, which the pass reads and resumes, is one or two lines, never
        // straddling a third.
        static void* operator new(std::size_t size) {
            return ::operator new (roundToLine(size), std::align_val_t{kLine});
        }
        static void operator delete(void* p, std::size_t size) noexcept {
            (void)size;
            ::operator delete (p, std::align_val_t{kLine});
        }
        static constexpr std::size_t kLine = 64;
        static constexpr std::size_t roundToLine(std::size_t n) { return (n + kLine - 1) & ~(kLine - 1); }

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    explicit operator bool() const { return static_cast<bool>(handle_); }
    Handle release() { return std::exchange(handle_, {}); }

    // Awaiting a routine runs it at once, on the awaiting routine's schedule,
    // and resumes the awaiting routine when it finishes.
    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept {
            child.promise().state = parent.promise().state;
            child.promise().continuation = parent;
            return child;
        }
        void await_resume() const noexcept {}
    };
    NestedAwaiter operator co_await() & noexcept { return {handle_}; }
    NestedAwaiter operator co_await() && noexcept { return {handle_}; }

private:
    Handle handle_;
};

// Suspends until the next frame's routine pass. Inline and without a
// condition object: a routine waiting frame by frame costs about a hook.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        RoutineState* st = h.promise().state;
        st->leaf = h;
        st->waitKind = RoutineWait::Kind::Frame;
        st->waitFrame = *st->frameCount;
    }
    void await_resume() const noexcept {}
};

// Suspends for this many seconds of scaled game time.
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Suspends for this many seconds of real time (time scale does not apply).
struct WaitRealSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Goes on at once if the condition already holds; otherwise tests it once per
// frame and resumes in the first frame where it holds.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Handle to a started routine. Reads as not running once the routine has
// finished or was stopped; never dangles.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(uint64_t id) : id_(id) {}
    uint64_t id() const { return id_; }
    bool empty() const { return id_ == 0; }
    explicit operator bool() const { return id_ != 0; }
    bool operator==(const RoutineHandle&) const = default;

private:
    uint64_t id_ = 0;
};

namespace detail {
void suspendOn(Routine::Handle h, RoutineWait wait);
}

}  // namespace engine
