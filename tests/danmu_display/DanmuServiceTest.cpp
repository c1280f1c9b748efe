// A danmu sent from the service's command over WSS to the substitute danmu
// service, and read back with the video's list over HTTPS.
#include "support/FeedOnServiceFixture.h"
#include "content/VyrVideoAPI.h"
#include "danmu/WebSocketClientDanmu.h"
#include "engine/net/HttpClient.h"

namespace {

using DanmuServiceTest = vyrtest::FeedOnServiceTest;

TEST_F(DanmuServiceTest, ASentDanmuComesBackInTheList) {
    ASSERT_TRUE(sim && sim->running()) << (sim ? sim->error() : "no service");
    config->HandleUserInfoReply(1, std::string(R"({"code":200,"data":{"id":"1001","nickname":"Ada"}})"));
    IDanmuClient::danmuSwitch = true;
    auto v = vyrtest::Video("v0001");
    openFeed({v}, 0);
    auto* client = dynamic_cast<WebSocketClientDanmu*>(feed()->m_WebSocketClientDanmu.get());
    ASSERT_TRUE(tickUntilReal([&] { return client->curRootDataDanmus != nullptr; }, 20)) << "the first list";

    manager->OnCUSTOM("danmu", R"({"danMu":"loopback danmu"})");
    ASSERT_TRUE(tickUntilReal([&] { return log.contains("SendDanmu==>消息发送成功:"); }, 20));
    EXPECT_TRUE(log.contains(R"("userid":"1001","videoid":"v0001","content":"loopback danmu")"));
    // Sent is not yet stored: the service answers once it has the danmu.
    ASSERT_TRUE(tickUntilReal([&] { return log.contains(R"(WebSocketClient=>Received message: {"code":200)"); }, 20));

    IDanmuClient::danmuSwitch = false;
    frames(2);
    IDanmuClient::danmuSwitch = true;
    bool found = false;
    ASSERT_TRUE(tickUntilReal(
        [&] {
            if (auto list = client->curRootDataDanmus)
                for (auto& d : list->data.danmus) found = found || d.content == "loopback danmu";
            return found;
        },
        20));

    // Closed here, with the handshake, rather than dropped at teardown.
    client->startRoutine(client->CloseWebSocketClient());
    EXPECT_TRUE(tickUntilReal([&] { return client->m_WebSocketState() == int(engine::net::WebSocketState::Closed); },
                              10));
}

}  // namespace
