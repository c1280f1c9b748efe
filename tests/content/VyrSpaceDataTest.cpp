// Display texts of counts and upload times.
#include <gtest/gtest.h>

#include <limits>

#include "content/Enums.h"
#include "content/VodVideoInfo.h"
#include "content/VyrSpaceData.h"

namespace {

struct NumCase {
    int num;
    const char* text;
};

class NumStrTest : public ::testing::TestWithParam<NumCase> {};

TEST_P(NumStrTest, Formats) { EXPECT_EQ(VyrSpaceData::GetNumStr(GetParam().num), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Counts, NumStrTest,
                         ::testing::Values(NumCase{-5, "-5"}, NumCase{0, "0"}, NumCase{9999, "9999"},
                                           NumCase{10000, "1W"}, NumCase{10500, "1W"}, NumCase{11500, "1.2W"},
                                           NumCase{12345, "1.2W"}, NumCase{99999, "10W"}, NumCase{125000, "12.5W"},
                                           NumCase{2147483647, "214748.4W"}),
                         [](const auto& info) {
                             long long n = info.param.num;
                             if (n == std::numeric_limits<int>::max()) return std::string("intMax");
                             return n < 0 ? "minus" + std::to_string(-n) : std::to_string(n);
                         });

// Without a language component the unit word is empty; the count and the
// unit choice are what is checked here.
struct AgoCase {
    const char* name;
    long long offsetMs;  // from now; negative is in the past
    const char* expected;
};

class CreateTimeTest : public ::testing::TestWithParam<AgoCase> {};

TEST_P(CreateTimeTest, Formats) {
    long long t = VyrSpaceData::GetTimestamp() + GetParam().offsetMs;
    EXPECT_EQ(VyrSpaceData::GetStrCreateTimeInfo(t), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Spans, CreateTimeTest,
                         ::testing::Values(AgoCase{"seconds59", -59'000, "59 "}, AgoCase{"minute90s", -90'000, "1 "},
                                           AgoCase{"aheadOneMinutePlus", 61'500, "1 "},
                                           AgoCase{"hours3", -3 * 3600'000LL - 5000, "3 "}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CreateTime, OlderThanADayShowsTheLocalDate) {
    long long t = VyrSpaceData::GetTimestamp() - 25LL * 3600'000;
    std::string text = VyrSpaceData::GetStrCreateTimeInfo(t);
    ASSERT_EQ(text.size(), 10u);
    EXPECT_EQ(text, VyrSpaceData::FormatDate(VyrSpaceData::GetTimeLocalByTimestamp(t)));
    EXPECT_EQ(VyrSpaceData::FormatDate(0), "1970-01-01");
    EXPECT_EQ(VyrSpaceData::FormatDate(951782400000LL), "2000-02-29");
}

TEST(CreateTime, TimestampsBeyondFourDigitYearsShowTheNearestDate) {
    // The service's text is read as any 64-bit value; the extremes once overflowed.
    const long long min = std::numeric_limits<long long>::min(), max = std::numeric_limits<long long>::max();
    EXPECT_EQ(VyrSpaceData::GetStrCreateTimeInfo(max), "9999-12-31");
    EXPECT_EQ(VyrSpaceData::GetStrCreateTimeInfo(min), "1000-01-01");
    EXPECT_EQ(VyrSpaceData::GetTimeInterval(max), VyrSpaceData::GetTimeInterval(max - 1));
    EXPECT_GT(VyrSpaceData::GetTimeInterval(min).count(), 0);
}

TEST(Enums, MemberNamesAreTheTextsPassedAround) {
    using namespace LumoraSpace;
    EXPECT_EQ(ToString(EnumVideoTag::RecommendPage_Yangsheng), "RecommendPage_Yangsheng");
    EXPECT_EQ(ToString(EnumSceneName::VyrInteractiveVideo), "VyrInteractiveVideo");
    EXPECT_EQ(ToString(static_cast<EnumVideoType>(3)), "3");
    EXPECT_EQ(ParseVideoTag("otherUser_Works"), EnumVideoTag::otherUser_Works);
    EXPECT_FALSE(ParseVideoTag("otheruser_works").has_value());
    EXPECT_STREQ(ToString(VodFormat::m3u8), "m3u8");
}

}  // namespace
