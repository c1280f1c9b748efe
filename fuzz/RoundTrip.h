#pragma once
// What every record decoder must give: an accepted text writes back as JSON
// that reads again to the same record (writing is a fixed point).
#include <string_view>

#include "content/JsonRecord.h"
#include "fuzz/FuzzTarget.h"

namespace vyrfuzz {

template <typename T>
bool CheckRecord(std::string_view text) {
    T first{};
    if (!LumoraSpace::FromJson(text, first)) return false;
    const std::string written = LumoraSpace::ToJson(first);
    T second{};
    VYR_FUZZ_CHECK(LumoraSpace::FromJson(written, second), "a written record does not read back");
    VYR_FUZZ_CHECK(LumoraSpace::ToJson(second) == written, "a record changes when written and read again");
    return true;
}

}  // namespace vyrfuzz
