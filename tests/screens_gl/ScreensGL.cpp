#include "ScreensGL.h"

namespace vyrtest {

engine::render::Window* ScreensGLTest::window_ = nullptr;
std::string* ScreensGLTest::skipReason_ = nullptr;

}  // namespace vyrtest

// The system's GL driver is unloaded with the context and leaves a few
// allocations that the leak checker can no longer trace to it; our own code
// is leak-checked by the headless suites.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }
