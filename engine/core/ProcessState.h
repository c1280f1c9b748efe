#pragma once
// Process-wide state that the application keeps in statics registers here how
// to put itself back as a fresh process has it, so that one call gives a test
// the state of a new process whatever ran before it in the same executable.
//
// Threads: registration happens during static initialisation; resetAll() runs
// on the main thread between tests (resets that hold scene objects destroy
// them through the engine that made them, if it is still alive).
#include <functional>
#include <string>
#include <vector>

namespace engine {

class ProcessState {
public:
    // Registers a reset for state defined in the calling translation unit. Returns
    // true so a namespace-scope constant can hold the registration, named after
    // the file (unity builds compile several files as one), e.g.
    //   [[maybe_unused]] const bool kSkipSplashResets = engine::ProcessState::onReset("SkipSplash", [] { ... });
    static bool onReset(std::string owner, std::function<void()> reset);

    // Runs every registered reset, in registration order.
    static void resetAll();

    // Who registered, in order (for diagnostics and tests).
    static std::vector<std::string> owners();
};

}  // namespace engine
