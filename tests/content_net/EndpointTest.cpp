// Every content endpoint, on both transports, checked against the request the
// service recorded: method, path, token header, content type and body bytes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/ContentNetFixture.h"

using LumoraSpace::RequestCallback;
using LumoraSpace::VyrVideoAPI;
using vyrtest::kDevToken;

namespace {

const char* kForm = "application/x-www-form-urlencoded";
const char* kJson = "application/json";

struct EndpointCase {
    const char* name;
    std::function<engine::Routine(RequestCallback)> make;
    const char* method;
    std::string path;  // after "/api/uc/v3"
    bool token;
    std::string body;
    const char* contentType;  // nullptr: no body and no type
};

const std::string T = kDevToken;

std::vector<EndpointCase> Cases() {
    using A = VyrVideoAPI;
    return {
        {"QueryVideos", [](auto cb) { return A::IEQueryVideos("Morning Run", 1, 20, cb); }, "POST", "/QueryVideos",
         false, "key=Morning+Run&page=1&pagesize=20", kForm},
        {"GetVideosByTypeAndFormat", [](auto cb) { return A::IEGetVideosByTypeAndFormat(T, 1, 2, 3, 4, cb); }, "POST",
         "/GetVideosByTypeAndFormat", true, "type=1&formattype=2&page=3&pagesize=4", kForm},
        {"GetVideosByTypeAndFormatTest", [](auto cb) { return A::IEGetVideosByTypeAndFormatTest(T, 1, 3, 1, 5, cb); },
         "POST", "/GetVideosByTypeAndFormat", false,
         R"({"access_token":")" + T + R"(","type":1,"formattype":3,"page":1,"pagesize":5})", kJson},
        {"GetRecommendVideosByType", [](auto cb) { return A::IEGetRecommendVideosByType(T, 82, 2, 10, cb); }, "POST",
         "/GetRecommendVideosByType", true, "type=82&page=2&pagesize=10", kForm},
        {"LikeVideo", [](auto cb) { return A::IELikeVideo(T, "v0002", true, cb); }, "POST", "/LikeVideo", true,
         "id=v0002&is_like=True", kForm},
        {"UnlikeVideo", [](auto cb) { return A::IELikeVideo(T, "v0002", false, cb); }, "POST", "/LikeVideo", true,
         "id=v0002&is_like=False", kForm},
        {"BrowseVideo", [](auto cb) { return A::IEBrowseVideo(T, "v0009", cb); }, "POST", "/BrowseVideo", true,
         "id=v0009", kForm},
        {"SetVideoPublic", [](auto cb) { return A::IESetVideoPublic(T, "pv03", false, cb); }, "POST", "/SetVideoPublic",
         true, "id=pv03&is_public=False", kForm},
        {"GetUserInfo", [](auto cb) { return A::IEGetUserInfo(T, cb); }, "POST", "/GetUserInfo", true, "", kForm},
        {"GetUserInfoById", [](auto cb) { return A::IEGetUserInfoById(T, "1002", cb); }, "POST", "/GetUserInfoById",
         true, "userid=1002", kForm},
        {"GetUserVideos", [](auto cb) { return A::IEGetUserVideos(T, 1, 10, cb); }, "POST", "/GetUserVideos", true,
         "page=1&pagesize=10", kForm},
        {"GetUserVideosByUserId", [](auto cb) { return A::IEGetUserVideosByUserId(T, "1003", 2, 5, cb); }, "POST",
         "/GetUserVideosByUserId", true, "userid=1003&page=2&pagesize=5", kForm},
        {"GetMyPrivateVideos", [](auto cb) { return A::IEGetMyPrivateVideos(T, 1, 6, cb); }, "POST",
         "/GetMyPrivateVideos", true, "page=1&pagesize=6", kForm},
        {"GetUserCollectHistory", [](auto cb) { return A::IEGetUserCollectHistory(T, 1, 7, cb); }, "POST",
         "/GetUserCollectHistory", true, "page=1&pagesize=7", kForm},
        {"GetUserLikeHistory", [](auto cb) { return A::IEGetUserLikeHistory(T, 1, 8, cb); }, "POST",
         "/GetUserLikeHistory", true, "page=1&pagesize=8", kForm},
        {"GetUserBrowseHistory", [](auto cb) { return A::IEGetUserBrowseHistory(T, 1, 9, cb); }, "POST",
         "/GetUserBrowseHistory", true, "page=1&pagesize=9", kForm},
        {"GetFollowVideosList", [](auto cb) { return A::IEGetFollowVideosList(T, 3, 11, cb); }, "POST",
         "/GetFollowVideosList", true, "page=3&pagesize=11", kForm},
        {"GetVideoInfoById", [](auto cb) { return A::IEGetVideoInfoById(T, "f001", cb); }, "POST", "/GetVideoInfoById",
         true, "id=f001", kForm},
        {"AddUserFollow", [](auto cb) { return A::IEAddUserFollow(T, "1004", 1, cb); }, "POST", "/AddUserFollow", true,
         R"({"targetUsers":"1004","state":1})", kJson},
        {"GetMsgList", [](auto cb) { return A::IEGetMsgList(T, 1, 1, 10, cb); }, "POST", "/GetMsgList", true,
         "type=1&page=1&pagesize=10", kForm},
        {"ReadMsg", [](auto cb) { return A::IEReadMsg(T, 2, 7, cb); }, "POST", "/ReadMsg", true, "type=2&pagesize=7",
         kForm},
        {"GetVideoPlotById", [](auto cb) { return A::IEGetVideoPlotById("s3/p300", cb); }, "GET",
         "/GetVideoPlotById/s3/p300", false, "", nullptr},
        {"VodGetPlayInfoRequest", [](auto cb) { return A::IEVodGetPlayInfoRequest("vod-f001", "m3u8", cb); }, "POST",
         "/VodGetPlayInfoRequest", false, "videoid=vod-f001&formats=m3u8", kForm},
    };
}

struct Param {
    EndpointCase endpoint;
    bool httpClient;
};

std::vector<Param> Params() {
    std::vector<Param> out;
    for (bool client : {true, false})
        for (auto& c : Cases()) out.push_back({c, client});
    return out;
}

class EndpointTest : public vyrtest::ContentNetTest, public ::testing::WithParamInterface<Param> {};

TEST_P(EndpointTest, SendsExactlyWhatTheEndpointSaysAndGetsTheEnvelope) {
    const Param& p = GetParam();
    VyrVideoAPI::useHttpClient = p.httpClient;
    size_t mark = sim->recordCount();
    auto out = Run(p.endpoint.make);
    ASSERT_EQ(out->calls, 1) << "watchdog: no callback";
    ASSERT_EQ(out->code, 1);
    ASSERT_TRUE(out->text.has_value());
    auto reply = nlohmann::json::parse(*out->text, nullptr, false);
    ASSERT_TRUE(reply.is_object()) << *out->text;
    EXPECT_EQ(reply.value("code", 0), 200) << *out->text;

    auto recs = sim->recordsSince(mark);
    ASSERT_EQ(recs.size(), 1u);
    const vyrtest::RecordedRequest& r = recs[0];
    EXPECT_EQ(r.method, p.endpoint.method);
    EXPECT_EQ(r.target, "/api/uc/v3" + p.endpoint.path);
    if (p.endpoint.token) EXPECT_EQ(r.header("access_token"), kDevToken);
    else EXPECT_FALSE(r.hasHeader("access_token"));
    EXPECT_EQ(r.body, p.endpoint.body);
    if (p.endpoint.contentType)
        EXPECT_EQ(r.header("Content-Type").rfind(p.endpoint.contentType, 0), 0u) << r.header("Content-Type");
    else EXPECT_FALSE(r.hasHeader("Content-Type"));
}

INSTANTIATE_TEST_SUITE_P(All, EndpointTest, ::testing::ValuesIn(Params()), [](const auto& info) {
    return std::string(info.param.endpoint.name) + (info.param.httpClient ? "_Client" : "_EngineRequest");
});

}  // namespace
