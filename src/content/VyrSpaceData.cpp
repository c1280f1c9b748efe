#include "content/VyrSpaceData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>

#include "content/VyrVideoAPI.h"
#include "engine/core/ProcessState.h"

namespace {
// Tests in one executable must each start from a fresh process's state.
[[maybe_unused]] const bool kVyrSpaceDataResets = engine::ProcessState::onReset("VyrSpaceData", [] {
    VyrSpaceData::_localToken.clear();
});
}  // namespace

namespace {
// Timestamps come from the service: kept within the years 1000 to 9999, so
// the arithmetic below cannot overflow and every date has a four-digit year.
constexpr std::int64_t kMinMs = -30'610'224'000'000;  // 1000-01-01
constexpr std::int64_t kMaxMs = 253'402'300'799'999;  // 9999-12-31 23:59:59.999

long utcOffsetSeconds(std::time_t at) {
    std::tm local{};
    localtime_r(&at, &local);
    return local.tm_gmtoff;
}
}  // namespace

std::string VyrSpaceData::localToken() {
    // The auth module answers "" while the system service is unavailable.
    _localToken = TokenSource() ? TokenSource()() : std::string();
    return _localToken;
}

std::function<std::string()>& VyrSpaceData::TokenSource() {
    static std::function<std::string()> source;
    return source;
}

std::int64_t VyrSpaceData::GetTimeLocalByTimestamp(std::int64_t t) {
    // The offset is the one the zone had at the epoch.
    return std::clamp(std::int64_t(utcOffsetSeconds(0)) * 1000 + std::clamp(t, kMinMs, kMaxMs), kMinMs, kMaxMs);
}

std::int64_t VyrSpaceData::GetTimestamp() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::chrono::milliseconds VyrSpaceData::GetTimeInterval(std::int64_t t) {
    std::int64_t c = GetTimeLocalByTimestamp(t);
    c -= ((c % 1000) + 1000) % 1000;  // whole seconds
    std::int64_t nowUtc = GetTimestamp();
    std::int64_t nowLocal = nowUtc + std::int64_t(utcOffsetSeconds(std::time_t(nowUtc / 1000))) * 1000;
    return std::chrono::milliseconds(std::llabs(nowLocal - c));
}

std::string VyrSpaceData::GetNumStr(int num) {
    if (num <= 9999) return std::to_string(num);
    float a = float(num) / 10000.0f * 10.0f;
    float rounded = std::nearbyint(a);  // default rounding: halves to even
    float value = rounded / 10.0f;
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, end) + "W";
}

std::string VyrSpaceData::FormatDate(std::int64_t localMs) {
    std::time_t secs = std::time_t(localMs >= 0 ? localMs / 1000 : (localMs - 999) / 1000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[16];
    size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);  // 0, and buf undefined, when it does not fit
    return std::string(buf, n);
}

std::string VyrSpaceData::GetStrCreateTimeInfo(std::int64_t createtime) {
    using namespace std::chrono;
    milliseconds span = GetTimeInterval(createtime);
    long long n = 0;
    int wordId = 33;
    if (span > hours(24)) return FormatDate(GetTimeLocalByTimestamp(createtime));
    if (span > hours(1)) {
        n = duration_cast<hours>(span).count();
        wordId = 31;
    } else if (span > minutes(1)) {
        n = duration_cast<minutes>(span).count();
        wordId = 32;
    } else {
        n = duration_cast<seconds>(span).count();
    }
    const std::string word = LanguageWord() ? LanguageWord()(wordId) : std::string();
    return std::to_string(n) + " " + word;
}

std::function<std::string(int)>& VyrSpaceData::LanguageWord() {
    static std::function<std::string(int)> word;
    return word;
}

void VyrSpaceData::InitRequestLayer(const std::string& caFile) { LumoraSpace::VyrVideoAPI::Init(caFile); }
