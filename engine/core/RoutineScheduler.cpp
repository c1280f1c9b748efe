#include "engine/core/RoutineScheduler.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/Time.h"

namespace engine {

RoutineScheduler::RoutineScheduler(const Time& time, const Clock& clock) : time_(time), clock_(clock) {}

RoutineScheduler::~RoutineScheduler() { stopAll(); }

long RoutineScheduler::frameCount() const { return time_.frameCount(); }
double RoutineScheduler::scaledTime() const { return time_.time(); }
double RoutineScheduler::realTime() const { return clock_.now(); }

RoutineHandle RoutineScheduler::start(Routine routine, Component* owner) {
    if (!routine) return {};
    auto entry = std::make_unique<Entry>();
    entry->id = nextId_++;
    entry->root = routine.release();
    entry->state.scheduler = this;
    entry->state.frameCount = &time_.frameCountRef();
    entry->state.leaf = entry->root;
    entry->root.promise().state = &entry->state;
    entry->owner = owner;
    entry->hasOwner = owner != nullptr;
    if (owner) entry->ownerLife = static_cast<const Object*>(owner)->lifeToken().get();
    Entry& e = *entry;
    e.slot = slots_.size();
    slots_.push_back(std::move(entry));
    byId_[e.id] = &e;
    uint64_t id = e.id;
    resume(e);  // runs to its first suspension, as if called directly
    auto it = byId_.find(id);
    if (it == byId_.end()) return {};
    if (it->second->state.done || it->second->stopRequested) {
        finish(it->second->slot);
        return {};
    }
    return RoutineHandle(id);
}

void RoutineScheduler::resume(Entry& entry) {
    entry.executing = true;
    entry.state.leaf.resume();
    entry.executing = false;
}

bool RoutineScheduler::isRunning(RoutineHandle handle) const {
    if (handle.empty()) return false;
    auto it = byId_.find(handle.id());
    return it != byId_.end() && !it->second->stopRequested;
}

void RoutineScheduler::stop(RoutineHandle handle) {
    if (handle.empty()) return;
    auto it = byId_.find(handle.id());
    if (it == byId_.end()) return;
    Entry& e = *it->second;
    if (e.executing) {
        e.stopRequested = true;  // destroyed once it suspends
        return;
    }
    finish(e.slot);
}

void RoutineScheduler::finish(size_t slot) {
    std::unique_ptr<Entry> entry = std::move(slots_[slot]);
    byId_.erase(entry->id);
    needsCompact_ = true;
    if (entry->root) entry->root.destroy();  // destroys nested frames with it
    if (!inPass_) compact();
}

bool RoutineScheduler::waitIsOver(const RoutineWait& w) const {
    switch (w.kind) {
        case RoutineWait::Kind::Frame: return time_.frameCount() > w.frame;
        // Tolerance: ten frames of 0.1 s must satisfy a 1 s wait.
        case RoutineWait::Kind::ScaledTime: return time_.time() + 1e-9 >= w.until;
        case RoutineWait::Kind::RealTime: return clock_.now() + 1e-9 >= w.until;
        case RoutineWait::Kind::Until: return w.ready();
    }
    return true;
}

void RoutineScheduler::resumeReady() {
    inPass_ = true;
    const size_t count = slots_.size();
    for (size_t i = 0; i < count; ++i) {
        Entry* e = slots_[i].get();
        if (!e) continue;
        if (e->hasOwner && !e->ownerLife->alive) {
            finish(i);
            continue;
        }
        if (!waitIsOver(e->state.wait)) continue;
        resume(*e);
        // The entry may have been finished by code it ran (its owner destroyed).
        if (slots_[i].get() != e) continue;
        if (e->state.done || e->stopRequested) finish(i);
    }
    inPass_ = false;
    if (needsCompact_) compact();
}

void RoutineScheduler::compact() {
    slots_.erase(std::remove(slots_.begin(), slots_.end(), nullptr), slots_.end());
    for (size_t i = 0; i < slots_.size(); ++i) slots_[i]->slot = i;
    needsCompact_ = false;
}

void RoutineScheduler::stopAll() {
    inPass_ = true;
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i] && !slots_[i]->executing) finish(i);
    inPass_ = false;
    compact();
}

}  // namespace engine
