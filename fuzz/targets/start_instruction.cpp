// The start instruction, as the system service or --start-instruction hands
// it over: read or refused with a reason, never thrown.
#include "fuzz/RoundTrip.h"
#include "start/DataAppStart.h"

using namespace LumoraSpace;

VYR_FUZZ_TARGET(start_instruction) {
    vyrfuzz::QuietLog();
    const std::string_view text = vyrfuzz::Text(data, size);
    DataAppStart start;
    start.action = 12345;  // a refused text leaves the record as it was
    std::string error;
    if (ReadAppStart(text, start, error)) {
        VYR_FUZZ_CHECK(error.empty(), "an accepted instruction came with an error");
        DataAppStart again;
        std::string againError;
        VYR_FUZZ_CHECK(ReadAppStart(ToJson(start), again, againError), "a written instruction does not read back");
        VYR_FUZZ_CHECK(ToJson(again) == ToJson(start), "an instruction changes when written and read again");
    } else {
        VYR_FUZZ_CHECK(!error.empty(), "a refused instruction has no reason");
        VYR_FUZZ_CHECK(start.action == 12345, "a refused instruction changed the record");
    }
    return 0;
}
