// The configuration: start-up lines and choices, the user polling schedule,
// and how each kind of reply changes the login state.
#include <gtest/gtest.h>

#include <deque>

#include "app/VyrSpaceConfig.h"
#include "app/ToolDeviceState.h"
#include "i18n/VyrSpaceLanguage.h"
#include "service/VyrTouch.h"
#include "support/AppFixture.h"

namespace {

// Answers the polling routine's requests from a script, one per request,
// after a number of frames.
struct ScriptedUserService {
    // One scripted answer: `code` and `text` go to the callback unchanged, and `frames` is how
    // many frames pass before it is called, with 0 answering without any wait.
    struct Reply {
        int code;
        std::optional<std::string> text;
        int frames = 0;
    };
    std::deque<Reply> replies;
    std::vector<double> sentAt;  // scaled time of each request
    std::vector<std::string> tokens;

    // The returned callable keeps a pointer to this service and a reference to the engine, so both
    // must outlive its installation. A lambda coroutine reads captures through the closure object,
    // not its own frame. Here they are used only before the first `co_await`; afterwards only
    // `cb`, `r` and `i` are touched, and those live in the coroutine frame.
    VyrSpaceConfig::UserInfoRequest request(engine::Engine& e) {
        return [this, &e](std::string token, LumoraSpace::RequestCallback cb) -> engine::Routine {
            // Logged when the request is made, before the reply's frames are waited out, so
            // differences between entries measure the polling schedule and not the reply time.
            sentAt.push_back(e.time().time());
            tokens.push_back(token);
            // Once the script is used up, further polls get code 2 without text. That reply leaves
            // the login state alone, as the connectionError case below shows, so extra polls do
            // not disturb a test's result.
            Reply r = replies.empty() ? Reply{2, std::nullopt, 0} : replies.front();
            if (!replies.empty()) replies.pop_front();
            for (int i = 0; i < r.frames; ++i) co_await engine::NextFrame{};
            if (cb) cb(r.code, r.text);
        };
    }
};

// The reply that logs the user in: ConfigReplyTest starts from it and asserts `userIsLogin` before
// it sends the reply under test.
const char* kLoggedIn = R"({"code":200,"data":{"id":"u1","nickname":"Ada"}})";

class ConfigTest : public vyrtest::AppTest {
protected:
    ScriptedUserService service;
    bool network = true;

    // The default request is shared by the whole process and has to be in place before `start()`
    // loads the scene, because the first request goes out during start-up.
    ConfigTest() { VyrSpaceConfig::DefaultUserInfoRequest() = service.request(engine); }
    // Without this the next test would inherit a callable that points at a destroyed `service`.
    ~ConfigTest() override { VyrSpaceConfig::DefaultUserInfoRequest() = nullptr; }

    // The tick of 0 seconds lets the configuration start while game time stays at 0, which is why
    // the first request is expected at time 0. The probe is replaced only after that tick, so
    // `network` has no effect on the first request.
    VyrSpaceConfig* start() {
        engine.scenes().loadScene("VyrSpace");
        tick(0.0);
        VyrSpaceConfig* c = VyrSpaceConfig::instance();
        c->networkProbe = [this] { return network; };
        return c;
    }
};

TEST_F(ConfigTest, StartUpLinesComeInOrderAndPickTheEditionsDefaults) {
    // The edition is read during start-up, so it must be set before `start()`.
    app::AppSettings::Current().edition = app::Edition::Overseas;
    VyrSpaceConfig* c = start();
    std::vector<std::string> lines;
    for (auto& l : log.lines())
        if (l.text.rfind("VyrSpaceConfig==>", 0) == 0 && l.level == engine::LogLevel::Info) lines.push_back(l.text);
    // Stops the test here if there are fewer than eight lines, as `lines.begin() + 8` would then
    // run past the end.
    ASSERT_GE(lines.size(), 8u);
    std::vector<std::string> expected = {
        "VyrSpaceConfig==>Lumora视频 版本号：【V" + c->VyrVersion + "】",
        "VyrSpaceConfig==>获取Lumora中心版本类型：【】",
        "VyrSpaceConfig==>初始化Lumora视频版本类型：【overSeas】",
        "VyrSpaceConfig==>获取Lumora中心服务端地址：【】",
        "VyrSpaceConfig==>vyrServerAPI刷新：【" + app::AppSettings::Current().overseasServerUrl + "】",
        "VyrSpaceConfig==>短视频模块是否自动播放下一个：【False】",
        "VyrSpaceConfig==>初始化成功！",
        "VyrSpaceConfig==>通过Token获取用户信息==>!",
    };
    // Only the first eight information lines are compared, in order; later ones may be added
    // freely.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 8), expected);
    EXPECT_EQ(c->m_localToken(), app::AppSettings::Current().devToken);
    EXPECT_EQ(c->vyrVideoSavePath, app::AppSettings::Current().saveDir);
    EXPECT_EQ(c->vyrVideoLoadPaths.size(), 1u);
    EXPECT_TRUE(c->m_Language);
    EXPECT_TRUE(c->vyrTouch);
    EXPECT_EQ(c->m_Language->m_languageType, "en") << "no device language, overseas edition";
    EXPECT_EQ(engine.time().targetFrameRate(), 60);
    // The token must not show up in a line of any level, not just in the information lines
    // collected above.
    for (auto& l : log.lines()) EXPECT_EQ(l.text.find(c->m_localToken()), std::string::npos) << l.text;
}

TEST_F(ConfigTest, ServerUrlOverrideReplacesTheDefault) {
    app::AppSettings::Current().serverUrlOverride = "https://127.0.0.1:9/";
    VyrSpaceConfig* c = start();
    EXPECT_EQ(c->m_DataLumoraHelper.vyrServerAPI, "https://127.0.0.1:9/");
    EXPECT_TRUE(ToolDeviceState::IsLoopbackUrl(c->m_DataLumoraHelper.vyrServerAPI));
    // A host that merely begins with the digits 127 is not loopback, so comparing the start of the
    // text is not enough.
    EXPECT_FALSE(ToolDeviceState::IsLoopbackUrl("https://127example.com/"));
}

TEST_F(ConfigTest, PollsEveryTenSecondsLoggedInAndFiveLoggedOut) {
    service.replies = {{1, kLoggedIn},
                       {1, kLoggedIn},
                       {1, R"({"code":401,"message":"token expired"})"},
                       {1, R"({"code":401,"message":"token expired"})"}};
    VyrSpaceConfig* c = start();
    // 3000 frames of 0.05 s allow 150 s, while the fourth request is due after 10 + 10 + 5 = 25 s.
    ASSERT_TRUE(tickUntil([&] { return service.sentAt.size() >= 4; }, 3000, 0.05));
    EXPECT_NEAR(service.sentAt[0], 0.0, 1e-6);
    // A request can only go out on a frame, so the tolerance is slightly more than one frame of
    // 0.05 s.
    EXPECT_NEAR(service.sentAt[1] - service.sentAt[0], 10.0, 0.06);
    EXPECT_NEAR(service.sentAt[2] - service.sentAt[1], 10.0, 0.06);
    EXPECT_NEAR(service.sentAt[3] - service.sentAt[2], 5.0, 0.06) << "logged out by the third reply";
    EXPECT_FALSE(c->userIsLogin);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "VyrSpaceConfig==>token expired"));
    EXPECT_EQ(service.tokens[0], app::AppSettings::Current().devToken);
}

TEST_F(ConfigTest, NoRequestWhileTheNetworkIsUnreachable) {
    service.replies = {{1, kLoggedIn}};
    VyrSpaceConfig* c = start();
    // Cut off only after `start()`, so the request made during start-up has already gone and is
    // the one counted below.
    network = false;
    frames(400, 0.05);  // 20 s; reachability is sampled every 3 s
    EXPECT_FALSE(c->IsNetWork);
    EXPECT_EQ(service.sentAt.size(), 1u);
    network = true;
    ASSERT_TRUE(tickUntil([&] { return service.sentAt.size() == 2; }, 200, 0.05));
}

TEST_F(ConfigTest, RequestStillInFlightDelaysTheNextOne) {
    // The reply takes 400 frames of 0.05 s (20 s): no second request meanwhile.
    service.replies = {{1, kLoggedIn, 400}, {1, kLoggedIn}};
    start();
    // 390 frames are 19.5 s: well past the 10 s at which a logged-in user is polled again, but
    // still short of the 400 frames the first reply needs.
    frames(390, 0.05);
    EXPECT_EQ(service.sentAt.size(), 1u);
    ASSERT_TRUE(tickUntil([&] { return service.sentAt.size() == 2; }, 400, 0.05));
    EXPECT_GT(service.sentAt[1], 20.0);
}

struct ReplyCase {
    const char* name;
    // Handed to the callback as its first argument. With 1 the text is read as a reply; the other
    // values used here come without text and are logged as errors.
    int transport;
    std::optional<std::string> text;
    bool loginAfter;
    bool userAfter;
    const char* errorLine;  // nullptr: none expected
};

class ConfigReplyTest : public ConfigTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ConfigReplyTest, ChangesLoginStateAsTheReplySays) {
    const ReplyCase& rc = GetParam();
    // The first reply logs the user in, so each case shows what the second one changes from that
    // state.
    service.replies = {{1, kLoggedIn}, {rc.transport, rc.text}};
    VyrSpaceConfig* c = start();
    ASSERT_TRUE(c->userIsLogin);
    ASSERT_TRUE(tickUntil([&] { return service.sentAt.size() == 2; }, 400, 0.05));
    // The wait above ends as soon as the request is recorded, which is before its callback runs;
    // one more frame makes sure the reply has been handled.
    tick(0.05);
    EXPECT_EQ(c->userIsLogin, rc.loginAfter);
    EXPECT_EQ(c->m_localUserInfo() != nullptr, rc.userAfter);
    if (rc.errorLine) EXPECT_TRUE(log.contains(engine::LogLevel::Error, rc.errorLine)) << rc.errorLine;
}

// Only a readable reply with a code other than 200 logs the user out and drops the user. Transport
// errors and unreadable text are logged but keep both, so a bad connection does not end a session.
INSTANTIATE_TEST_SUITE_P(
    Replies, ConfigReplyTest,
    ::testing::Values(
        ReplyCase{"code200WithoutData", 1, R"({"code":200})", true, true, nullptr},
        ReplyCase{"otherCodeLogsOut", 1, R"({"code":500,"message":"down"})", false, false, "VyrSpaceConfig==>down"},
        ReplyCase{"unreadableKeepsState", 1, "<html>", true, true, "VyrSpaceConfig==>用户信息返回无法解析"},
        ReplyCase{"connectionError", 2, std::nullopt, true, true, "VyrSpaceConfig(Singleton)：ConnectionError"},
        ReplyCase{"protocolError", 3, std::nullopt, true, true, "：ProtocolError"},
        ReplyCase{"defaultPathMinusOne", -1, std::nullopt, true, true, "VyrSpaceConfig(Singleton)：-1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigTest, ReloadedSceneKeepsTheAcceptedConfiguration) {
    service.replies = {{1, kLoggedIn}};
    VyrSpaceConfig* c = start();
    GameSceneManager::LoadSceneAsync("VyrSpace");
    ASSERT_TRUE(tickUntil([&] { return GameSceneManager::loadingSceneName.empty(); }, 600));
    EXPECT_EQ(VyrSpaceConfig::instance(), c);
    EXPECT_TRUE(c->userIsLogin);
    // The scene brings its own configuration each time it loads; the accepted one stays and no
    // second one may remain beside it.
    EXPECT_EQ(engine.findObjectsOfType<VyrSpaceConfig>(true).size(), 1u);
}

}  // namespace
