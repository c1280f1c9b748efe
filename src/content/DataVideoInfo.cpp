/*
 * Accepts the timestamp only if the whole text parses: "1500" gives 1500, while "", "12x" and an
 * overflowing number give 0.
 */
#include "content/DataVideoInfo.h"

#include <charconv>

namespace LumoraSpace {

std::int64_t DataVideoInfo::CreateTimeMs() const {
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(createtime_ts.data(), createtime_ts.data() + createtime_ts.size(), v);
    if (ec != std::errc() || p != createtime_ts.data() + createtime_ts.size()) return 0;
    return v;
}

}  // namespace LumoraSpace
