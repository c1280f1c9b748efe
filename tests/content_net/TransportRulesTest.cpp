// The request layer's rules on both transports: which replies count as
// success, the timeout, certificate checking, the token across redirects, the
// form encoding switch, null callbacks and stopped routines.
#include <gtest/gtest.h>

#include <chrono>

#include "support/ContentNetFixture.h"
#include "engine/net/WebRequest.h"

using LumoraSpace::RequestCallback;
using LumoraSpace::VyrVideoAPI;
using vyrtest::kDevToken;

namespace {

// Tests tell the service through sim->setFailure how to answer a named endpoint, make the same
// call over one or both transports, and compare the code, the text and the requests the service
// recorded. VyrVideoAPI::useHttpClient picks the transport and is set before the routine is
// created. A recordCount taken before a call and recordsSince after it single out that call's
// requests. A failure outlasts a single call, so TearDown clears the wildcard and the four
// endpoints used here, and does so before the base teardown because it still talks to the service.
class TransportTest : public vyrtest::ContentNetTest {
protected:
    void TearDown() override {
        sim->setFailure("*=none");
        for (const char* e : {"GetVideoInfoById", "BrowseVideo", "GetUserInfo", "GetUserInfoById"})
            sim->setFailure(std::string(e) + "=none");
        ContentNetTest::TearDown();
    }
};

// One kind of reply with the result expected from each transport.
struct StatusCase {
    const char* name;
    const char* failure;  // kind for GetVideoInfoById
    int clientCode;
    // Finer than the client's code: an HTTP error gives 3 here, a timeout or failed connection 2,
    // where the client reports -1 for them all.
    int engineCode;
    // Whether the callback receives a body at all; an empty body still counts as one.
    bool text;
};

class StatusRuleTest : public TransportTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusRuleTest, MapsTheReplyToTheTransportCode) {
    const StatusCase& c = GetParam();
    // Set once for both passes, since the failure stays in force between calls.
    ASSERT_TRUE(sim->setFailure(std::string("GetVideoInfoById=") + c.failure));
    for (bool client : {true, false}) {
        SCOPED_TRACE(client ? "client library" : "engine web request");
        VyrVideoAPI::useHttpClient = client;
        auto out = Run([](RequestCallback cb) { return VyrVideoAPI::IEGetVideoInfoById(kDevToken, "v0001", cb); });
        // Exactly one callback per request: neither a lost nor a repeated one passes.
        ASSERT_EQ(out->calls, 1);
        EXPECT_EQ(out->code, client ? c.clientCode : c.engineCode);
        EXPECT_EQ(out->text.has_value(), c.text);
    }
}

// The HTTP status alone decides. 304 counts as success, and so do a malformed body and an error
// code inside the JSON, which are delivered with code 1 for the caller to judge. 404 and 500
// deliver no text.
INSTANTIATE_TEST_SUITE_P(Replies, StatusRuleTest,
                         ::testing::Values(StatusCase{"Ok", "none", 1, 1, true},
                                           StatusCase{"NotModified", "304", 1, 1, true},
                                           StatusCase{"ServerError", "500", -1, 3, false},
                                           StatusCase{"NotFound", "404", -1, 3, false},
                                           StatusCase{"MalformedBodyIsTheCallersProblem", "malformed", 1, 1, true},
                                           StatusCase{"EnvelopeFailureIsStillDelivered", "code", 1, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransportTest, NotModifiedHandsOverTheEmptyBody) {
    ASSERT_TRUE(sim->setFailure("GetVideoInfoById=304"));
    auto out = Run([](RequestCallback cb) { return VyrVideoAPI::IEGetVideoInfoById(kDevToken, "v0001", cb); });
    ASSERT_EQ(out->code, 1);
    // The text is present but empty, so a caller that gets code 1 must still be ready for a body
    // with nothing to parse.
    EXPECT_EQ(*out->text, "");
}

TEST_F(TransportTest, AStalledReplyTimesOutAfterTheTimeoutOnBoth) {
    // One second instead of the program's ten; the stall lasts 13.
    EXPECT_EQ(VyrVideoAPI::timeout, 10);
    EXPECT_EQ(VyrVideoAPI::clientTimeout, 10.0);
    // Each transport has its own limit, so both are lowered.
    VyrVideoAPI::timeout = 1;
    VyrVideoAPI::clientTimeout = 1;
    ASSERT_TRUE(sim->setFailure("BrowseVideo=stall"));
    auto client = std::make_shared<vyrtest::Outcome>();
    auto engineRequest = std::make_shared<vyrtest::Outcome>();
    // Taken before either request starts, so the measured wait cannot come out shorter than the
    // timeout itself.
    auto started = std::chrono::steady_clock::now();
    // The switch is flipped between the two starts, and each request keeps the transport it was
    // started with. Both then stall side by side, so one wait covers them.
    VyrVideoAPI::useHttpClient = true;
    runner->startRoutine(VyrVideoAPI::IEBrowseVideo(kDevToken, "v0001", Capture(client)));
    VyrVideoAPI::useHttpClient = false;
    runner->startRoutine(VyrVideoAPI::IEBrowseVideo(kDevToken, "v0001", Capture(engineRequest)));
    // The limit of 10 seconds lies below the 13 second stall, so the late reply itself cannot end
    // this wait.
    ASSERT_TRUE(tickUntilReal([&] { return client->calls && engineRequest->calls; }, 10)) << "no timeout";
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // 50 ms of slack for differences between the timer and this clock.
    EXPECT_GE(waited, 0.95) << "gave up before the timeout";
    EXPECT_EQ(client->code, -1);
    EXPECT_EQ(engineRequest->code, 2);
    EXPECT_FALSE(client->text || engineRequest->text);
}

TEST_F(TransportTest, AnUntrustedCertificateFailsBeforeAnyRequestIsSent) {
    // Without the development CA the service's certificate is unknown.
    ASSERT_TRUE(engine::net::HttpClient::shared().setExtraCaFile(""));
    // Covers all three attempts below. With no record after this mark, the connection failed
    // before any HTTP request went out, so the like and its token never left.
    size_t mark = sim->recordCount();
    for (bool client : {true, false}) {
        VyrVideoAPI::useHttpClient = client;
        auto out = Run([](RequestCallback cb) { return VyrVideoAPI::IELikeVideo(kDevToken, "v0001", true, cb); });
        ASSERT_EQ(out->calls, 1);
        EXPECT_EQ(out->code, client ? -1 : 2);
        EXPECT_FALSE(out->text);
    }
    // This variant reports a failed connection as 3, not as 2 like the engine request above, and
    // writes an error to the log.
    auto diagnostic = Run([](RequestCallback cb) {
        return VyrVideoAPI::IEGetVideosByTypeAndFormatTest(kDevToken, 1, 0, 1, 5, cb);
    });
    EXPECT_EQ(diagnostic->code, 3);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Request error: "));
    EXPECT_TRUE(sim->recordsSince(mark).empty()) << "a request reached the service";
}

TEST_F(TransportTest, TheTokenDoesNotFollowARedirectToAnotherHost) {
    ASSERT_TRUE(sim->setFailure("GetUserInfoById=redirect"));
    for (bool client : {true, false}) {
        SCOPED_TRACE(client ? "client library" : "engine web request");
        VyrVideoAPI::useHttpClient = client;
        // Taken anew in each pass, so the two records expected below belong to this transport
        // alone.
        size_t mark = sim->recordCount();
        auto out = Run([](RequestCallback cb) { return VyrVideoAPI::IEGetUserInfoById(kDevToken, "1002", cb); });
        ASSERT_EQ(out->code, 1);
        auto recs = sim->recordsSince(mark);
        ASSERT_EQ(recs.size(), 2u);
        EXPECT_EQ(recs[0].header("Host").rfind("127.0.0.1:", 0), 0u);
        EXPECT_EQ(recs[0].header("access_token"), kDevToken);
        EXPECT_EQ(recs[1].header("Host").rfind("localhost:", 0), 0u);
        EXPECT_FALSE(recs[1].hasHeader("access_token")) << "token sent to another host";
        EXPECT_EQ(recs[1].method, "POST") << "307 keeps the method";
        // The form is sent again along with the method; a redirect followed without its body would
        // reach the service with no user id.
        EXPECT_EQ(recs[1].body, "userid=1002");
    }
    EXPECT_EQ(log.count(kDevToken), 0u) << "the token was logged";
}

// A search key and the form encoding it should lead to.
struct FormCase {
    const char* name;
    std::string key;
    bool multipart;  // on the client library; the engine request always URL-encodes
};

// The string constructor can repeat a single char only, while these units take three or four bytes
// each.
std::string Repeat(const std::string& unit, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += unit;
    return s;
}

class FormEncodingTest : public TransportTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(FormEncodingTest, LongValuesSwitchTheClientToMultipart) {
    const FormCase& c = GetParam();
    // The engine pass runs with the same keys to show that length does not change its encoding.
    for (bool client : {true, false}) {
        SCOPED_TRACE(client ? "client library" : "engine web request");
        VyrVideoAPI::useHttpClient = client;
        size_t mark = sim->recordCount();
        const std::string key = c.key;
        auto out = Run([key](RequestCallback cb) { return VyrVideoAPI::IEQueryVideos(key, 1, 5, cb); });
        ASSERT_EQ(out->code, 1);
        auto recs = sim->recordsSince(mark);
        ASSERT_EQ(recs.size(), 1u);
        // Compared as a prefix because the header goes on with the boundary.
        bool multipart = recs[0].header("Content-Type").rfind("multipart/form-data", 0) == 0;
        EXPECT_EQ(multipart, client && c.multipart) << recs[0].header("Content-Type");
        // In a multipart body a blank line ends the part's headers and the value follows as it is,
        // so the key must stand unescaped between line breaks.
        if (multipart) EXPECT_NE(recs[0].body.find("\r\n\r\n" + key + "\r\n"), std::string::npos);
        EXPECT_NE(out->text->find("\"code\":200"), std::string::npos) << "the service read the fields";
    }
}

// The form switches above 256 UTF-16 units, not bytes. 200 Chinese characters are 600 bytes but
// 200 units and stay URL-encoded. An emoji takes two units: 128 of them make exactly 256 and stay,
// 129 make 258 and switch.
INSTANTIATE_TEST_SUITE_P(
    Keys, FormEncodingTest,
    ::testing::Values(FormCase{"Ascii256", std::string(256, 'a'), false},
                      FormCase{"Ascii257", std::string(257, 'a'), true},
                      FormCase{"Chinese200CountsCharactersNotBytes", Repeat("瑜", 200), false},
                      FormCase{"Emoji128IsExactly256Units", Repeat("\xF0\x9F\x8E\xAC", 128), false},
                      FormCase{"Emoji129CountsTwoUnitsEach", Repeat("\xF0\x9F\x8E\xAC", 129), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransportTest, ANullCallbackIsAllowed) {
    for (bool client : {true, false}) {
        VyrVideoAPI::useHttpClient = client;
        size_t mark = sim->recordCount();
        // Without a callback the handle is the sign of completion, and the service's record shows
        // that the request was sent all the same.
        engine::RoutineHandle h = runner->startRoutine(VyrVideoAPI::IESetVideoPublic(kDevToken, "pv04", true, nullptr));
        ASSERT_TRUE(tickUntilReal([&] { return !runner->isRunning(h); }, 15));
        EXPECT_EQ(sim->recordsSince(mark).size(), 1u);
    }
}

TEST_F(TransportTest, AbortAllCancelsTheRegisteredRequestsAndEmptiesTheRegistry) {
    // Aborting an empty registry is allowed and logs "null" in place of a count.
    VyrVideoAPI::AbortAll();
    EXPECT_TRUE(log.contains("OvrinWebRequest Abort:null"));
    ASSERT_TRUE(sim->setFailure("BrowseVideo=stall"));
    // The test's own pointers keep the requests alive after the registry lets go of them, so their
    // results can still be read.
    std::vector<std::shared_ptr<engine::net::WebRequest>> requests;
    for (int i = 0; i < 2; ++i) {
        auto r = std::shared_ptr<engine::net::WebRequest>(
            engine::net::WebRequest::PostForm(VyrVideoAPI::vyrServerAPI() + "/BrowseVideo", {{"id", "v0001"}}));
        r->sendWebRequest();
        // Sending does not register a request here; AbortAll reaches these two because they are
        // added by hand.
        VyrVideoAPI::AddRequest(r);
        requests.push_back(r);
    }
    VyrVideoAPI::AbortAll();
    EXPECT_TRUE(log.contains("OvrinWebRequest Abort:2"));
    EXPECT_TRUE(VyrVideoAPI::activeRequests.empty());
    // Checked without a tick in between: the abort itself marks a request done, with a connection
    // error as its result.
    for (auto& r : requests) {
        EXPECT_TRUE(r->isDone());
        EXPECT_EQ(r->result(), engine::net::WebRequest::Result::ConnectionError);
    }
    // The transfers underneath may end a little later than the requests, hence the wait.
    EXPECT_TRUE(tickUntilReal([] { return engine::net::HttpClient::shared().activeTransfers() == 0; }, 5))
        << "aborted transfers kept running";
}

// A transport combined with a way of ending the routine.
struct StopCase {
    const char* name;
    bool client;
    // True destroys the object that runs the routine; false stops the routine by its handle.
    bool destroyOwner;
};

class StoppedRoutineTest : public TransportTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StoppedRoutineTest, CallsNothingAfterwards) {
    const StopCase& c = GetParam();
    VyrVideoAPI::useHttpClient = c.client;
    // Stopped while the (slowed) reply is on its way.
    ASSERT_TRUE(sim->setFailure("GetUserInfo=slow"));
    // Shared with the callback, so a late call would still have a valid place to write and would
    // be counted instead of crashing.
    auto out = std::make_shared<vyrtest::Outcome>();
    engine::RoutineHandle h = runner->startRoutine(VyrVideoAPI::IEGetUserInfo(kDevToken, Capture(out)));
    // Guards the test's premise: a routine that had already finished would leave nothing to stop.
    ASSERT_TRUE(runner->isRunning(h)) << "the slowed reply came in at once";
    if (c.destroyOwner) {
        // At once, not at the end of a frame: the reply may arrive before
        // that frame's routine pass, and the owner is still alive there.
        engine.destroyImmediate(&runner->object());
        // The old runner was destroyed with its object, so the fixture's pointer needs a live one
        // before the control request can run.
        runner = engine.createObject("NextRunner")->addComponent<vyrtest::Runner>();
    } else {
        runner->stopRoutine(h);
    }
    // A request started after it completes: by then the stopped one's reply
    // has long arrived, and must have called nothing.
    auto control = Run([](RequestCallback cb) { return VyrVideoAPI::IEGetUserInfo(kDevToken, cb); });
    EXPECT_TRUE(tickUntilReal([&] { return control->calls == 1; }, 15)) << "a request started after it still completes";
    EXPECT_EQ(out->calls, 0);
    EXPECT_TRUE(tickUntilReal([] { return engine::net::HttpClient::shared().activeTransfers() == 0; }, 5))
        << "the stopped request was left running";
}

// Both ways of ending a routine on both transports.
INSTANTIATE_TEST_SUITE_P(Ways, StoppedRoutineTest,
                         ::testing::Values(StopCase{"StoppedClient", true, false},
                                           StopCase{"StoppedEngineRequest", false, false},
                                           StopCase{"OwnerDestroyedClient", true, true},
                                           StopCase{"OwnerDestroyedEngineRequest", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
