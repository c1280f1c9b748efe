/*
 * Sleeps off the time left; a t already past returns at once.
 */
#include "engine/core/Clock.h"

#include <thread>

namespace engine {

void SteadyClock::sleepUntil(double t) {
    double wait = t - now();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

}  // namespace engine
