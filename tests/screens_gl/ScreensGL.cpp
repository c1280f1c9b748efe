// The system's GL driver is unloaded with the context and leaves a few
// allocations that the leak checker can no longer trace to it; our own code
// is leak-checked by the headless suites.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }
