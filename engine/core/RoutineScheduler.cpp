#include "engine/core/RoutineScheduler.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
void resume(RoutineState& st) {
    st.executing = true;
    st.leaf.resume();
    st.executing = false;
}
}  // namespace

RoutineScheduler::RoutineScheduler(const Time& time, const Clock& clock) : time_(time), clock_(clock) {}

RoutineScheduler::~RoutineScheduler() { stopAll(); }

long RoutineScheduler::frameCount() const { return time_.frameCount(); }
double RoutineScheduler::scaledTime() const { return time_.time(); }
double RoutineScheduler::realTime() const { return clock_.now(); }

RoutineHandle RoutineScheduler::start(Routine routine) {
    if (!routine) return {};
    Routine::Handle root = routine.release();
    RoutineState& st = root.promise().own;
    root.promise().state = &st;
    const uint64_t id = nextId_++;
    RoutineRecord& rec = byId_[id];
    rec.id = id;
    rec.state = &st;
    rec.root = root;
    rec.slot = slots_.size();
    st.scheduler = this;
    st.frameCount = &time_.frameCountRef();
    st.leaf = root;
    st.record = &rec;
    slots_.push_back(&st);
    resume(st);  // runs to its first suspension, as if called directly
    if (st.done || st.stopRequested) {
        finish(rec.slot);
        return {};
    }
    return RoutineHandle(id);
}

bool RoutineScheduler::isRunning(RoutineHandle handle) const {
    if (handle.empty()) return false;
    auto it = byId_.find(handle.id());
    return it != byId_.end() && !it->second.state->stopRequested;
}

void RoutineScheduler::stop(RoutineHandle handle) {
    if (handle.empty()) return;
    auto it = byId_.find(handle.id());
    if (it == byId_.end()) return;
    RoutineRecord& rec = it->second;
    if (rec.state->executing) {
        rec.state->stopRequested = true;  // destroyed once it suspends
        return;
    }
    finish(rec.slot);
}

void RoutineScheduler::finish(size_t slot) {
    RoutineRecord* rec = std::exchange(slots_[slot], nullptr)->record;
    auto node = byId_.extract(rec->id);  // the record goes after the frames, at the end of this scope
    needsCompact_ = true;
    node.mapped().root.destroy();  // destroys nested frames with it, and the state
    if (!inPass_) compact();
}

bool RoutineScheduler::waitIsOver(const RoutineState& st) const {
    switch (st.waitKind) {
        case RoutineWait::Kind::Frame: return time_.frameCount() > st.waitFrame;
        // Tolerance: ten frames of 0.1 s must satisfy a 1 s wait.
        case RoutineWait::Kind::ScaledTime: return time_.time() + 1e-9 >= st.waitUntil;
        case RoutineWait::Kind::RealTime: return clock_.now() + 1e-9 >= st.waitUntil;
        case RoutineWait::Kind::Until: return st.record->ready();
    }
    return true;
}

void RoutineScheduler::resumeReady() {
    inPass_ = true;
    const long frame = time_.frameCount();
    const size_t count = slots_.size();
    for (size_t i = 0; i < count; ++i) {
        // Indexed afresh each time: a routine started in the pass may grow the array.
        RoutineState* st = slots_[i];
        if (!st) continue;
        // A frame wait, by far the most common, is decided here without a call.
        if (st->waitKind == RoutineWait::Kind::Frame) [[likely]] {
            if (frame <= st->waitFrame) continue;
        } else if (!waitIsOver(*st)) {
            continue;
        }
        // A condition goes once it held, so a frame wait never has to look for one.
        if (st->waitKind == RoutineWait::Kind::Until) st->record->ready = nullptr;
        resume(*st);
        // Stopping it while it ran only marked it (see stop()).
        if (st->done || st->stopRequested) finish(i);
    }
    inPass_ = false;
    if (needsCompact_) compact();
}

void RoutineScheduler::compact() {
    slots_.erase(std::remove(slots_.begin(), slots_.end(), nullptr), slots_.end());
    for (size_t i = 0; i < slots_.size(); ++i) slots_[i]->record->slot = i;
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
