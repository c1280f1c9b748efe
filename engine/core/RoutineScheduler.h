#pragma once
// Runs the routines of one engine. The pass walks a flat array, in start
// order, of the started routines' states; each state sits in the outermost
// coroutine frame the scheduler owns. A routine's owner stops it when it is
// destroyed or deactivated (Component), so the pass never looks at owners.
//
// Stopping is safe at any time: a routine that is executing (it stopped itself
// or its owner) is destroyed as soon as it suspends; any other is destroyed at
// once. Main thread only.
#include <unordered_map>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

class Time;
class Clock;

// What the pass does not need of a started routine; its address is stable
// (a node of the scheduler's handle map).
struct RoutineRecord {
    uint64_t id = 0;
    RoutineState* state = nullptr;
    std::coroutine_handle<> root;  // the outermost frame, which holds the state
    size_t slot = 0;               // index in the pass order, kept by compaction
    std::function<bool()> ready;   // Until: resume once this returns true
};

class RoutineScheduler {
public:
    RoutineScheduler(const Time& time, const Clock& clock);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine until its first suspension; returns an empty handle if
    // it finished already. The caller stops it when its owner goes.
    RoutineHandle start(Routine routine);
    void stop(RoutineHandle handle);
    bool isRunning(RoutineHandle handle) const;

    // The per-frame pass: resumes every routine whose wait is over, in the
    // order they started. Routines started during the pass first resume in
    // the next frame. No allocation or hashing per frame.
    void resumeReady();
    void stopAll();

    size_t runningCount() const { return byId_.size(); }

    long frameCount() const;
    double scaledTime() const;
    double realTime() const;

private:
    bool waitIsOver(const RoutineState& st) const;
    void finish(size_t slot);
    void compact();

    const Time& time_;
    const Clock& clock_;
    std::vector<RoutineState*> slots_;                  // in start order; null once finished
    std::unordered_map<uint64_t, RoutineRecord> byId_;  // by handle; the pass reads a record only for a condition
    uint64_t nextId_ = 1;
    bool inPass_ = false;
    bool needsCompact_ = false;
};

}  // namespace engine
