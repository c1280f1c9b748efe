/*
 * Passes control between a routine's coroutine frames and records what a suspended routine waits
 * for. Each wait fills a RoutineWait and stores it through suspendOn in the state shared by the
 * whole chain, where the scheduler's pass reads it.
 */
#include "engine/core/Routine.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"

namespace engine {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    // A nested frame hands control straight to the frame awaiting it, within the same resume. The
    // outermost frame has no continuation, so it marks the routine done and control returns to the
    // scheduler.
    if (p.continuation && p.state && !p.state->done) return p.continuation;
    if (p.state) p.state->done = true;
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    std::string what = "unknown exception";
    try {
        // Rethrows the exception in flight so that its type can be told apart.
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {}
    Log::error("Routine==>ended by an unhandled exception: " + what);
    // Ends the whole routine, outer frames included: they never resume.
    if (state) state->done = true;
}

namespace detail {
void suspendOn(Routine::Handle h, RoutineWait wait) {
    RoutineState* st = h.promise().state;
    // The innermost frame is resumed next, not the outermost.
    st->leaf = h;
    st->waitKind = wait.kind;
    st->waitFrame = wait.frame;
    st->waitUntil = wait.until;
    st->record->ready = std::move(wait.ready);
}
}  // namespace detail

void WaitSeconds::await_suspend(Routine::Handle h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::ScaledTime;
    // Fixed at suspension: at time 12.0, a 0.5 s wait ends at 12.5.
    w.until = h.promise().state->scheduler->scaledTime() + seconds;
    detail::suspendOn(h, std::move(w));
}

void WaitRealSeconds::await_suspend(Routine::Handle h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::RealTime;
    w.until = h.promise().state->scheduler->realTime() + seconds;
    detail::suspendOn(h, std::move(w));
}

void WaitUntil::await_suspend(Routine::Handle h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Until;
    w.ready = condition;
    detail::suspendOn(h, std::move(w));
}

}  // namespace engine
