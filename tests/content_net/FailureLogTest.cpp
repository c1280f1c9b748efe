// What the request layer writes and hands over when a request fails: one
// line with the method, the address (no query) and the HTTP status or the
// transport's error, never the token or a body; the callback can read the
// same outcome, and only while it runs.
#include <gtest/gtest.h>

#include "browse/VideoListReply.h"
#include "support/ContentNetFixture.h"

using LumoraSpace::RequestCallback;
using LumoraSpace::RequestOutcome;
using LumoraSpace::VyrVideoAPI;
using vyrtest::kDevToken;

namespace {

class FailureLogTest : public vyrtest::ContentNetTest {
protected:
    void TearDown() override {
        sim->setFailure("GetUserVideos=none");
        ContentNetTest::TearDown();
    }
    // Runs the request; what the callback saw of the outcome.
    RequestOutcome RunAndRead(bool client) {
        VyrVideoAPI::useHttpClient = client;
        RequestOutcome seen;
        bool had = false;
        auto out = Run([&](RequestCallback cb) {
            return VyrVideoAPI::IEGetUserVideos(kDevToken, 1, 6,
                                                [&, cb](int code, const std::optional<std::string>& t) {
                                                    if (const RequestOutcome* o = VyrVideoAPI::CurrentOutcome()) {
                                                        seen = *o;
                                                        had = true;
                                                    }
                                                    cb(code, t);
                                                });
        });
        EXPECT_EQ(out->calls, 1);
        EXPECT_TRUE(had) << "the callback reads the outcome";
        EXPECT_EQ(VyrVideoAPI::CurrentOutcome(), nullptr) << "only inside the callback";
        return seen;
    }
};

TEST_F(FailureLogTest, AnHttpErrorIsLoggedWithTheEndpointAndStatusOnBothTransports) {
    ASSERT_TRUE(sim->setFailure("GetUserVideos=503"));
    for (bool client : {true, false}) {
        SCOPED_TRACE(client ? "client library" : "engine web request");
        log.clear();
        RequestOutcome o = RunAndRead(client);
        EXPECT_EQ(o.failure, RequestOutcome::Failure::HttpStatus);
        EXPECT_EQ(o.httpStatus, 503);
        const std::string line = "VyrVideoAPI==>POST " + sim->url() + "api/uc/v3/GetUserVideos failed: HTTP 503";
        EXPECT_TRUE(log.contains(engine::LogLevel::Warning, line)) << line;
        EXPECT_FALSE(log.contains(kDevToken)) << "never the token";
        EXPECT_FALSE(log.contains("simulated HTTP")) << "never the body";
    }
}

TEST_F(FailureLogTest, AnUnreachableServiceIsLoggedAsSuch) {
    app::AppSettings::Current().serverUrlOverride = "https://127.0.0.1:9/";
    VyrSpaceConfig::instance()->m_DataLumoraHelper.vyrServerAPI = "https://127.0.0.1:9/";
    RequestOutcome o = RunAndRead(true);
    EXPECT_EQ(o.failure, RequestOutcome::Failure::Unreachable);
    EXPECT_TRUE(
        log.contains(engine::LogLevel::Warning,
                     "VyrVideoAPI==>POST https://127.0.0.1:9/api/uc/v3/GetUserVideos failed: could not connect"));
}

TEST_F(FailureLogTest, AnAnswerIsNotLoggedButItsTypeAndSizeAreReadable) {
    RequestOutcome o = RunAndRead(true);
    EXPECT_EQ(o.failure, RequestOutcome::Failure::None);
    EXPECT_NE(o.contentType.find("json"), std::string::npos) << o.contentType;
    EXPECT_GT(o.bodyBytes, 0u);
    EXPECT_FALSE(log.contains("VyrVideoAPI==>"));
}

TEST_F(FailureLogTest, AListReplyThatIsNotJsonIsLoggedByTypeAndSizeNeverItsText) {
    ASSERT_TRUE(sim->setFailure("GetUserVideos=malformed"));
    VideoListReply reply;
    auto out = Run([&](RequestCallback cb) {
        return VyrVideoAPI::IEGetUserVideos(kDevToken, 1, 6, [&, cb](int code, const std::optional<std::string>& t) {
            reply = VideoListReply::Read("ContentVideosUser_0", code, t);
            cb(code, t);
        });
    });
    ASSERT_EQ(out->calls, 1);
    EXPECT_EQ(out->code, 1) << "it arrived";
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.failure, LoadFailure::Unreadable);
    const std::string line = "ContentVideosUser_0：unreadable reply, not a JSON object (" +
                             std::to_string(out->text->size()) + " bytes, application/json";
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, line)) << line;
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "POST " + sim->url() + "api/uc/v3/GetUserVideos)"));
    EXPECT_FALSE(log.contains(*out->text)) << "never the text";
}

TEST(UrlForLog, DropsQueryFragmentAndUserInfo) {
    EXPECT_EQ(VyrVideoAPI::UrlForLog("https://cdn.test/v/clip.mp4?sig=abc&token=t#x"), "https://cdn.test/v/clip.mp4");
    EXPECT_EQ(VyrVideoAPI::UrlForLog("https://user:secret@cdn.test:8443/a?b"), "https://cdn.test:8443/a");
    EXPECT_EQ(VyrVideoAPI::UrlForLog("https://cdn.test/a@b/c"), "https://cdn.test/a@b/c");
}

}  // namespace
