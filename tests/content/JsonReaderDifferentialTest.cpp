// The reply reader (FromJson, simdjson) against the document reader
// (FromJsonReference, nlohmann) on the same texts: real replies of the
// substitute service's catalogue, random mutations of them, and hostile
// inputs. Both must agree on success and, when they succeed, on every field.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "content/DataInteractiveVideo.h"
#include "content/DataUserInfo.h"
#include "content/DataVideoInfo.h"
#include "content/RootData.h"
#include "danmu/RootDataDanmus.h"
#include "sim/content/Catalogue.h"

using namespace LumoraSpace;

namespace {

struct Outcome {
    bool ok = false;
    std::string fields;  // every field written back, when ok
};

template <typename T>
Outcome readWith(bool reference, std::string_view text) {
    T value;
    Outcome o;
    o.ok = reference ? FromJsonReference(text, value) : FromJson(text, value);
    if (o.ok) o.fields = ToJson(value);
    return o;
}

// Every record type a reply is read into.
template <typename T>
::testing::AssertionResult agreeAs(std::string_view text) {
    Outcome a = readWith<T>(false, text), b = readWith<T>(true, text);
    if (a.ok == b.ok && a.fields == b.fields) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "readers differ on "
                                         << ::testing::PrintToString(std::string(text.substr(0, 300)))
                                         << "\n  simdjson: " << a.ok << " " << a.fields.substr(0, 300)
                                         << "\n  document: " << b.ok << " " << b.fields.substr(0, 300);
}

::testing::AssertionResult agree(std::string_view text) {
    for (auto r : {agreeAs<RootData<VideoInfoList>>(text), agreeAs<RootData<DataUserInfo>>(text),
                   agreeAs<RootData<VodVideoInfo>>(text), agreeAs<RootData<std::vector<DataInteractiveVideo>>>(text),
                   agreeAs<RootData<int>>(text), agreeAs<RootDataDanmus>(text)})
        if (!r) return r;
    return ::testing::AssertionSuccess();
}

std::vector<std::string> catalogueReplies() {
    sim::Catalogue c;
    const std::string base = "https://127.0.0.1:1/";
    const std::string viewer = c.UserForToken(sim::Catalogue::kDevToken);
    std::vector<sim::Json> replies = {
        c.VideosByTypeAndFormat(base, viewer, 1, 0, 1, 6),
        c.RecommendVideos(base, viewer, 0, 1, 4),
        c.UserInfo(base, viewer, viewer),
        c.UserVideos(base, viewer, viewer, 1, 3),
    };
    sim::Json page = c.VideosByTypeAndFormat(base, viewer, 0, 0, 1, 50);
    for (const auto& v : page["data"]) {
        if (v.contains("vod_videoid") && v["vod_videoid"].is_string() && !v["vod_videoid"].get<std::string>().empty()) {
            replies.push_back(c.PlayInfo(base, v["vod_videoid"].get<std::string>(), "m3u8"));
            replies.push_back(c.DanmuList(v["id"].get<std::string>()));
            break;
        }
    }
    for (const auto& v : page["data"])
        if (v.contains("iv_id") && v["iv_id"].is_string() && !v["iv_id"].get<std::string>().empty()) {
            replies.push_back(c.PlotChildren(base, v["iv_id"].get<std::string>()));
            break;
        }
    std::vector<std::string> out;
    for (const auto& r : replies) out.push_back(r.dump());
    return out;
}

TEST(JsonReaderDifferential, RealRepliesReadTheSame) {
    auto replies = catalogueReplies();
    ASSERT_GE(replies.size(), 6u);
    for (const std::string& r : replies) {
        EXPECT_TRUE(agree(r));
        RootData<VideoInfoList> env;
        EXPECT_TRUE(FromJson(r, env)) << r.substr(0, 200);
    }
}

// Tokens that stress the rule where a mutation lands.
const char* const kSplices[] = {
    "null",
    "true",
    "false",
    "0",
    "-0",
    "1e400",
    "-1e400",
    "1e-400",
    "2147483648",
    "-2147483649",
    "9223372036854775808",
    "18446744073709551616",
    "123456789012345678901234567890",
    "1.5",
    "\"\"",
    "\"x\"",
    "[]",
    "{}",
    "[1,{}]",
    "{\"id\":7}",
    "\"\\u0000\"",
    "\"\\ud83d\\ude00\"",
    "\"\\ud800\"",
    "\"\\udc00x\"",
    "\"\xC3\x28\"",
    "\"\xED\xA0\x80\"",
    "\"\xF4\x90\x80\x80\"",
    "\"\xC0\xAF\"",
    "\xFF",
    ",",
    ":",
    "}",
    "]",
    "{",
    "[",
    "\"",
    "\\",
    " ",
    "\"id\":\"dup\",",
    "\"likes\":3,\"likes\":\"x\",",
    "01",
    "1.",
    "-",
    "tru",
    "nul",
};

std::string mutate(const std::string& seed, std::mt19937& rng) {
    std::string s = seed;
    int edits = 1 + int(rng() % 4);
    for (int e = 0; e < edits && !s.empty(); ++e) {
        size_t at = rng() % s.size();
        switch (rng() % 5) {
            case 0: s[at] = char(rng() % 256); break;
            case 1: s.erase(at, 1 + rng() % 8); break;
            case 2: s.insert(at, kSplices[rng() % std::size(kSplices)]); break;
            case 3: s.resize(at); break;  // truncated
            case 4: {                     // a value replaced by a splice
                size_t colon = s.find(':', at);
                if (colon == std::string::npos) break;
                size_t end = s.find_first_of(",}", colon);
                if (end == std::string::npos) break;
                s.replace(colon + 1, end - colon - 1, kSplices[rng() % std::size(kSplices)]);
                break;
            }
        }
    }
    return s;
}

TEST(JsonReaderDifferential, RandomMutationsOfRealRepliesReadTheSame) {
    auto replies = catalogueReplies();
    std::mt19937 rng(20261225);
    int disagreements = 0, readable = 0;
    for (int i = 0; i < 3000 && disagreements < 5; ++i) {
        std::string text = mutate(replies[size_t(i) % replies.size()], rng);
        auto r = agree(text);
        if (!r) {
            ++disagreements;
            ADD_FAILURE() << r.message();
        }
        RootData<VideoInfoList> probe;
        readable += FromJsonReference(text, probe);
    }
    EXPECT_GT(readable, 150) << "the mutations should leave many replies readable, or the check tests little";
}

std::string nested(int levels, const char* open, const char* close, const std::string& inner) {
    std::string s;
    for (int i = 0; i < levels; ++i) s += open;
    s += inner;
    for (int i = 0; i < levels; ++i) s += close;
    return s;
}

struct HostileCase {
    const char* name;
    std::string text;
};

class JsonReaderHostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(JsonReaderHostile, BothReadersAgree) { EXPECT_TRUE(agree(GetParam().text)); }

INSTANTIATE_TEST_SUITE_P(
    Inputs, JsonReaderHostile,
    ::testing::Values(
        HostileCase{"nestedAtTheLimit", "{\"extra\":" + nested(kMaxJsonDepth - 1, "[", "]", "1") + ",\"code\":200}"},
        HostileCase{"nestedPastTheLimit", "{\"extra\":" + nested(kMaxJsonDepth, "[", "]", "1") + ",\"code\":200}"},
        HostileCase{"nestedDeepInAKnownList", "{\"data\":" + nested(100000, "[", "]", "") + "}"},
        HostileCase{"nestedObjectsDeep", "{\"code\":1,\"x\":" + nested(5000, "{\"a\":", "}", "1") + "}"},
        HostileCase{"unbalancedDeep", "{\"x\":" + nested(3000, "[", "", "")},
        HostileCase{"hugeExponent", R"({"code":200,"extra":1e400})"},
        HostileCase{"hugeExponentInAnInt", R"({"code":1e400})"},
        HostileCase{"tinyExponent", R"({"code":200,"data":{"fans_num":1e-400}})"},
        HostileCase{"integerPast64Bits", R"({"code":18446744073709551616,"total":123456789012345678901234567890})"},
        HostileCase{"negativePast64Bits", R"({"code":-9223372036854775809})"},
        HostileCase{"largestUnsigned", R"({"code":18446744073709551615,"total":-9223372036854775808})"},
        HostileCase{"negativeZero", R"({"code":-0,"total":-0.0})"},
        HostileCase{"invalidUtf8InString", "{\"message\":\"a\xC3\x28\"}"},
        HostileCase{"invalidUtf8InKey", "{\"mess\xFF\":1}"},
        HostileCase{"encodedSurrogate", "{\"message\":\"\xED\xA0\x80\"}"},
        HostileCase{"overlongSlash", "{\"message\":\"\xC0\xAF\"}"},
        HostileCase{"beyondUnicode", "{\"message\":\"\xF4\x90\x80\x80\"}"},
        HostileCase{"loneHighSurrogateEscape", R"({"message":"\ud800"})"},
        HostileCase{"loneLowSurrogateEscape", R"({"message":"\udc00"})"},
        HostileCase{"surrogateThenLetter", R"({"message":"\ud800\u0041"})"},
        HostileCase{"surrogatePair", R"({"message":"\ud83d\ude00","data":[{"title":"\u00e9"}]})"},
        HostileCase{"escapedKey", R"({"\u0063ode":200,"data":[{"\u0069d":"x"}]})"},
        HostileCase{"duplicateLastWins", R"({"code":1,"code":2,"message":"a","message":"b"})"},
        HostileCase{"duplicateWrongTypeLast", R"({"code":200,"code":"x","data":[{"likes":5,"likes":null}]})"},
        HostileCase{
            "duplicateNestedRecord",
            R"({"data":[{"vod_cacheInfo":{"RequestId":"a"},"vod_cacheInfo":5},{"vod_cacheInfo":{"RequestId":"b"},"vod_cacheInfo":{}}]})"},
        HostileCase{"duplicateList", R"({"data":[{"id":"a"}],"data":[{"id":"b"},{"id":"c"}]})"},
        HostileCase{"byteOrderMark", "\xEF\xBB\xBF{\"code\":200}"}, HostileCase{"trailingGarbage", R"({"code":200} x)"},
        HostileCase{"secondDocument", R"({"code":200}{})"}, HostileCase{"trailingBlanks", "{\"code\":200} \n\t\r"},
        HostileCase{"trailingNul", std::string("{\"code\":200}\0", 13)},
        HostileCase{"trailingNulThenGarbage", std::string("{\"code\":200} \0 [\"\xFF", 18)},
        HostileCase{"nulInString", std::string("{\"message\":\"a\0b\"}", 17)},
        HostileCase{"escapedNul", R"({"message":"a\u0000b"})"},
        HostileCase{"controlCharInString", "{\"message\":\"a\tb\"}"}, HostileCase{"trailingComma", R"({"code":200,})"},
        HostileCase{"missingValue", R"({"code":})"}, HostileCase{"leadingZero", R"({"x":01,"code":1})"},
        HostileCase{"badAtomInUnknownKey", R"({"x":tru,"code":1})"},
        HostileCase{"badNumberInUnknownKey", R"({"x":[1,2.],"code":1})"},
        HostileCase{"mismatchedBracketInUnknownKey", R"({"x":[1,2},"code":1})"},
        HostileCase{"badEscapeInUnknownKey", R"({"x":"\q","code":1})"}, HostileCase{"emptyKey", R"({"":1,"code":2})"},
        HostileCase{"onlyBlanks", "  \n "}, HostileCase{"topLevelNull", "null"}, HostileCase{"topLevelNumber", "200"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonReaderRule, DuplicateKeysResolveToTheLastAsIfTheEarlierWereAbsent) {
    RootData<VideoInfoList> env;
    ASSERT_TRUE(FromJson(R"({"code":1,"code":200,"data":[{"likes":5,"likes":"x","title":"a","title":"b"}]})", env));
    EXPECT_EQ(env.code, 200);
    ASSERT_EQ(env.data.size(), 1u);
    EXPECT_EQ(env.data[0]->likes, 0) << "the last value is of the wrong type: the default, not the first value";
    EXPECT_EQ(env.data[0]->title, "b");
}

TEST(JsonReaderRule, NumbersAndNestingAtTheirLimits) {
    RootData<DataUserInfo> env;
    EXPECT_FALSE(FromJson(R"({"code":200,"unknown":1e400})", env)) << "a number no double holds fails the read";
    ASSERT_TRUE(FromJson(R"({"code":200,"total":18446744073709551616})", env));
    EXPECT_EQ(env.total, 0) << "an integer beyond 64 bits is floating point: the wrong type for an int";
    EXPECT_TRUE(FromJson("{\"x\":" + nested(kMaxJsonDepth - 1, "[", "]", "") + "}", env));
    EXPECT_FALSE(FromJson("{\"x\":" + nested(kMaxJsonDepth, "[", "]", "") + "}", env));
}

}  // namespace
