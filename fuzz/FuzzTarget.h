#pragma once
// One fuzz target per decoder of outside input. A target file writes
//
//   VYR_FUZZ_TARGET(start_instruction) { ... data, size ... return 0; }
//
// and is built twice: with libFuzzer (VYR_FUZZ_LIBFUZZER, its main drives
// LLVMFuzzerTestOneInput) and into the regression suite, which replays the
// seed corpus and the saved crash inputs through the same body.
//
// VYR_FUZZ_CHECK states what must hold for every input. In a fuzz run a
// failed check aborts (a crash libFuzzer saves); in the suite it is recorded
// against the input being replayed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vyrfuzz {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

struct Target {
    const char* name;
    Entry entry;
};

// Targets linked into this binary, in registration order.
std::vector<Target>& Registry();

struct Registration {
    Registration(const char* name, Entry entry) { Registry().push_back({name, entry}); }
};

// Records (suite) or aborts (fuzz run) with the message.
void Fail(const char* file, int line, std::string_view what);
// Failures recorded since the last call, emptied by the call.
std::vector<std::string> TakeFailures();

// Keeps the log's lines off standard error while the process lives.
void QuietLog();

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace vyrfuzz

#define VYR_FUZZ_CHECK(cond, what)                                \
    do {                                                          \
        if (!(cond)) ::vyrfuzz::Fail(__FILE__, __LINE__, (what)); \
    } while (0)

#ifdef VYR_FUZZ_LIBFUZZER
#define VYR_FUZZ_TARGET(name) extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
#else
#define VYR_FUZZ_TARGET(name)                                                                   \
    static int vyr_fuzz_##name(const std::uint8_t* data, std::size_t size);                     \
    static const ::vyrfuzz::Registration vyr_fuzz_registration_##name{#name, &vyr_fuzz_##name}; \
    static int vyr_fuzz_##name(const std::uint8_t* data, std::size_t size)
#endif
