#pragma once
// Runs the routines of one engine. Each entry owns the outermost coroutine
// frame of one started routine and observes its owner component.
//
// Stopping is safe at any time: a routine that is executing (it stopped itself
// or its owner) is destroyed as soon as it suspends; any other is destroyed at
// once. Main thread only.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class Component;
class Time;
class Clock;

class RoutineScheduler {
public:
    RoutineScheduler(const Time& time, const Clock& clock);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine until its first suspension; returns an empty handle if
    // it finished already.
    RoutineHandle start(Routine routine, Component* owner);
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
    struct Entry {
        uint64_t id = 0;
        size_t slot = 0;  // index in slots_, kept by compact()
        Routine::Handle root;
        RoutineState state;
        Ref<Component> owner;
        const LifeToken* ownerLife = nullptr;  // owner's token, held alive by owner: read without a copy
        bool hasOwner = false;
        bool executing = false;
        bool stopRequested = false;
    };

    bool waitIsOver(const RoutineWait& wait) const;
    void resume(Entry& entry);
    void finish(size_t slot);
    void compact();

    const Time& time_;
    const Clock& clock_;
    std::vector<std::unique_ptr<Entry>> slots_;  // in start order
    std::unordered_map<uint64_t, Entry*> byId_;  // for handles only; the pass never looks here
    uint64_t nextId_ = 1;
    bool inPass_ = false;
    bool needsCompact_ = false;
};

}  // namespace engine
