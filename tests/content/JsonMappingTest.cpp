// The JSON mapping rules of the content records, as a table of cases.
#include <gtest/gtest.h>

#include "content/DataUserInfo.h"
#include "content/DataVideoInfo.h"
#include "content/DataInteractiveVideo.h"
#include "content/RootData.h"

using namespace LumoraSpace;

namespace {

struct UserCase {
    const char* name;
    const char* text;
    bool readable;
    int code;
    std::string nickname;
    int fans;
    bool hasFollow;
};

class UserEnvelopeTest : public ::testing::TestWithParam<UserCase> {};

TEST_P(UserEnvelopeTest, Reads) {
    const UserCase& c = GetParam();
    RootData<DataUserInfo> env;
    env.code = -7;
    ASSERT_EQ(FromJson(c.text, env), c.readable);
    if (!c.readable) {
        EXPECT_EQ(env.code, -7) << "a failed read leaves the target untouched";
        return;
    }
    EXPECT_EQ(env.code, c.code);
    EXPECT_EQ(env.data.nickname, c.nickname);
    EXPECT_EQ(env.data.fans_num, c.fans);
    EXPECT_EQ(env.data.has_follow, c.hasFollow);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserEnvelopeTest,
    ::testing::Values(
        UserCase{"full", R"({"code":200,"data":{"nickname":"Ada","fans_num":12,"has_follow":true}})", true, 200, "Ada",
                 12, true},
        UserCase{"noData", R"({"code":200})", true, 200, "", 0, false},
        UserCase{"dataNull", R"({"code":200,"data":null})", true, 200, "", 0, false},
        UserCase{"dataNotObject", R"({"code":200,"data":[1,2]})", true, 200, "", 0, false},
        UserCase{"wrongFieldTypes", R"({"code":"200","data":{"nickname":5,"fans_num":"12","has_follow":1}})", true, 0,
                 "", 0, false},
        UserCase{"explicitNulls", R"({"code":null,"data":{"nickname":null,"fans_num":null}})", true, 0, "", 0, false},
        UserCase{"intOutOfRange", R"({"code":4294967296,"data":{"fans_num":-2147483649}})", true, 0, "", 0, false},
        UserCase{"floatForInt", R"({"code":200.5,"data":{"fans_num":3.0}})", true, 0, "", 0, false},
        UserCase{"keysAreCaseSensitive", R"({"Code":200,"data":{"NickName":"x"}})", true, 0, "", 0, false},
        UserCase{"unknownKeysIgnored", R"({"code":404,"extra":{"deep":[1]},"data":{"nickname":"B","other":1}})", true,
                 404, "B", 0, false},
        UserCase{"topLevelArray", R"([{"code":200}])", false, 0, "", 0, false},
        UserCase{"topLevelString", R"("hello")", false, 0, "", 0, false},
        UserCase{"notJson", "<html>502</html>", false, 0, "", 0, false},
        UserCase{"truncated", R"({"code":200,"data":{"nick)", false, 0, "", 0, false},
        UserCase{"empty", "", false, 0, "", 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonMapping, NestedRecordIsNeverNullAndListsKeepTheirLength) {
    RootData<VideoInfoList> env;
    ASSERT_TRUE(FromJson(R"({"code":200,"total":3,"data":[{"id":"a","likes":5},7,{"id":"c"}]})", env));
    ASSERT_EQ(env.data.size(), 3u);
    for (auto& v : env.data) ASSERT_NE(v, nullptr);
    EXPECT_EQ(env.data[0]->likes, 5);
    EXPECT_EQ(env.data[1]->id, "") << "an element of the wrong type reads as a default record";
    EXPECT_TRUE(env.data[0]->vod_cacheInfo.PlayInfoList.empty());
    EXPECT_EQ(env.total, 3);

    RootData<VideoInfoList> none;
    ASSERT_TRUE(FromJson(R"({"code":200,"data":null})", none));
    EXPECT_TRUE(none.data.empty());
}

TEST(JsonMapping, WritesEveryFieldInDeclarationOrderWithoutSpaces) {
    DataInteractiveVideo node;
    node.Id = "n1";
    node.PlotName = "左";
    node.Sort = 2;
    std::string text = ToJson(node);
    EXPECT_EQ(
        text,
        R"({"Id":"n1","ParentId":"","PlotName":"左","PlotIntroduction":"","VideoUrl":"","ButtionTime":0,"Sort":2,)"
        R"("IsDelete":false,"CreateUserId":"","CreateUserName":"","CreateTime":"","PlotId":""})");
    DataInteractiveVideo back;
    ASSERT_TRUE(FromJson(text, back));
    EXPECT_EQ(back.PlotName, "左");
}

TEST(JsonMapping, VideoRecordRoundTripsAndReadsItsTimestamp) {
    DataVideoInfo v;
    ASSERT_TRUE(FromJson(
        R"({"id":"v9","type":2,"createtime_ts":"1700000000123","vod_cacheInfo":{"PlayInfoList":[{"Definition":"AUTO","PlayURL":"u"}]}})",
        v));
    EXPECT_EQ(v.CreateTimeMs(), 1700000000123);
    ASSERT_EQ(v.vod_cacheInfo.PlayInfoList.size(), 1u);
    EXPECT_EQ(v.vod_cacheInfo.PlayInfoList[0].Definition, "AUTO");
    DataVideoInfo again;
    ASSERT_TRUE(FromJson(ToJson(v), again));
    EXPECT_EQ(ToJson(again), ToJson(v));
    v.createtime_ts = "12ab";
    EXPECT_EQ(v.CreateTimeMs(), 0);
}

}  // namespace
