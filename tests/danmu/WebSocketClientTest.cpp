// The WebSocket client component against a loopback server (plain and TLS).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/AppSettings.h"
#include "danmu/WebSocketClient.h"
#include "support/ChildProcess.h"
#include "support/EngineFixture.h"
#include "support/Watchdog.h"

namespace fs = std::filesystem;

namespace {

// tests/danmu/ws_server.py as a child; it prints its port, then "GOT <text>"
// for every text frame it receives.
class ServerProcess {
public:
    explicit ServerProcess(std::vector<std::string> extra = {})
        : child_(vyrtest::ChildProcess::pythonScript("danmu/ws_server.py", std::move(extra))),
          port_(vyrtest::readPortLine(child_)) {}
    int port() const { return port_; }
    // Strips the "GOT " prefix. Any other line comes back unchanged, so a failed comparison shows
    // what the server printed instead.
    std::string nextReceived() {
        std::string s = child_.readLine();
        return s.rfind("GOT ", 0) == 0 ? s.substr(4) : s;
    }

private:
    // Must stay declared before port_: members are initialised in this order, and the port is read
    // from the running child's output.
    vyrtest::ChildProcess child_;
    int port_;
};

class WebSocketClientTest : public vyrtest::EngineTest {
protected:
    WebSocketClient* client = engine.createObject("Danmu")->addComponent<WebSocketClient>();
    // The settings are shared by the whole process, and the TLS test changes caFile there.
    // Resetting them keeps one test's trust anchor from leaking into the next.
    ~WebSocketClientTest() override { app::AppSettings::Reset(); }

    // Runs a client coroutine to its end by ticking frames, for at most 15 seconds of real time,
    // because the network does not follow the simulated clock. The assertion leaves this helper
    // only: after a timeout the calling test goes on with its next line.
    void run(engine::Routine r) {
        auto h = client->startRoutine(std::move(r));
        ASSERT_TRUE(tickUntilReal([&] { return !client->isRunning(h); }, 15));
    }
    size_t receivedLines() {
        size_t n = 0;
        // rfind with position 0 is a "starts with" test; its bool adds 0 or 1 to the count.
        for (auto& l : log.lines()) n += l.text.rfind("WebSocketClient=>Received message: ", 0) == 0;
        return n;
    }
};

TEST_F(WebSocketClientTest, SendBeforeOpenAndCloseWhenNotOpenChangeNothing) {
    run(client->SendMessage("hello"));
    EXPECT_EQ(client->m_WebSocketState(), 0);
    // Set by hand so that the close has something to clear. The socket was never opened, so the
    // URL goes while the state stays 0 and no close is logged.
    client->webSocketUrl = "wss://example.invalid/x";
    run(client->CloseWebSocketClient());
    EXPECT_EQ(client->webSocketUrl, "");
    EXPECT_EQ(client->m_WebSocketState(), 0);
    EXPECT_FALSE(log.contains("Close !"));
}

TEST_F(WebSocketClientTest, OpenSendReceiveInChunksAndClose) {
    ServerProcess server;
    ASSERT_GT(server.port(), 0);
    std::string url = "ws://127.0.0.1:" + std::to_string(server.port()) + "/connect/v1";
    run(client->OpenWebSocketClient(url));
    EXPECT_TRUE(log.contains("WebSocketClient=>Connect……\n" + url + " "));
    EXPECT_TRUE(log.contains("WebSocketClient=>Connect Over !\n" + url));
    // The state is compared as a number in these tests: 2 after a successful open, 5 after a
    // completed close.
    EXPECT_EQ(client->m_WebSocketState(), 2);

    run(client->SendMessage("弹幕 hello"));
    EXPECT_EQ(server.nextReceived(), "弹幕 hello");
    ASSERT_TRUE(tickUntilReal([&] { return log.contains("WebSocketClient=>Received message: echo:弹幕 hello"); }));

    run(client->SendMessage("big"));
    // The first text's echo logged one line and the answer to "big" comes as three, so four lines
    // mean that everything has arrived.
    ASSERT_TRUE(tickUntilReal([&] { return receivedLines() >= 4; }));
    std::vector<size_t> sizes;
    for (auto& l : log.lines())
        if (l.text.rfind("WebSocketClient=>Received message: x", 0) == 0)
            sizes.push_back(l.text.size() - std::string("WebSocketClient=>Received message: ").size());
    // The reply of 3000 characters is logged in pieces of at most 1024: 1024 + 1024 + 952. The log
    // prefix is subtracted before comparing.
    EXPECT_EQ(sizes, (std::vector<size_t>{1024, 1024, 952}));

    run(client->CloseWebSocketClient());
    EXPECT_TRUE(log.contains("WebSocketClient=>Close ! \n" + url));
    EXPECT_EQ(client->webSocketUrl, "");
    EXPECT_EQ(client->m_WebSocketState(), 5);
}

TEST_F(WebSocketClientTest, UnreachableHostLogsOneErrorWithTheUrl) {
    // A port nothing listens on (bound, then released).
    std::string url = "ws://127.0.0.1:9/connect/v1";
    run(client->OpenWebSocketClient(url));
    // Exactly one error: a failed open must neither pass silently nor be reported at several
    // levels.
    EXPECT_EQ(log.texts(engine::LogLevel::Error).size(), 1u);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, url));
    EXPECT_NE(client->m_WebSocketState(), 2);
}

// A service that declines the upgrade and keeps the socket open: letting go
// of that connection (a new open, a close, the component's end) must not
// hold the frame loop, and the next connection still works.
TEST_F(WebSocketClientTest, DeclinedUpgradeIsLetGoAtOnceAndTheNextConnectionWorks) {
    ServerProcess server;
    ASSERT_GT(server.port(), 0);
    std::string base = "ws://127.0.0.1:" + std::to_string(server.port());
    std::string declined = base + "/decline/v1", accepted = base + "/connect/v1";
    // A call that blocks inside a frame would keep run() from reaching its own time limit, so a
    // separate watchdog guards these steps. Each stage text names the step in progress.
    vyrtest::Watchdog dog(std::chrono::seconds(5), "opening a declined connection");

    run(client->OpenWebSocketClient(declined));
    EXPECT_NE(client->m_WebSocketState(), 2);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, declined));

    dog.stage("replacing the declined connection");
    // No close comes first: the open itself has to let go of the declined connection that the
    // client still holds.
    run(client->OpenWebSocketClient(accepted));
    ASSERT_EQ(client->m_WebSocketState(), 2);
    dog.stage("sending on the next connection");
    run(client->SendMessage("after"));
    EXPECT_EQ(server.nextReceived(), "after");
    dog.stage("closing the next connection");
    run(client->CloseWebSocketClient());
    EXPECT_EQ(client->m_WebSocketState(), 5);

    dog.stage("closing a declined connection");
    run(client->OpenWebSocketClient(declined));
    run(client->CloseWebSocketClient());
    EXPECT_EQ(client->webSocketUrl, "");

    dog.stage("destroying the component that holds a declined connection");
    run(client->OpenWebSocketClient(declined));
    engine.destroy(&client->object());
    // Gives the engine frames to tear the component down while the watchdog is still in scope. The
    // client pointer must not be used after this.
    frames(3);
}

class TlsWebSocketTest : public WebSocketClientTest {
protected:
    // The process id keeps test programs that run at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("vyr-ws-" + std::to_string(getpid()));
    // Makes a throwaway CA and a server certificate signed by it, both valid for one day. The
    // steps are chained with &&, so the first failure gives a non-zero result and stops the test,
    // although openssl's own output is discarded.
    void SetUp() override {
        fs::create_directories(dir);
        std::ofstream(dir / "ext.cnf") << "subjectAltName=IP:127.0.0.1\n";
        std::string d = dir.string();
        std::string cmd =
            "cd " + d +
            " && openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 1 -subj /CN=TestCA"
            " && openssl req -newkey rsa:2048 -nodes -keyout srv.key -out srv.csr -subj /CN=127.0.0.1"
            " && openssl x509 -req -in srv.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out srv.pem -days 1"
            " -extfile ext.cnf";
        ASSERT_EQ(std::system((cmd + " >/dev/null 2>&1").c_str()), 0);
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(TlsWebSocketTest, TrustedAnchorConnectsAndAnUntrustedOneIsRefused) {
    ServerProcess server({"--cert", (dir / "srv.pem").string(), "--key", (dir / "srv.key").string()});
    ASSERT_GT(server.port(), 0);
    std::string url = "wss://127.0.0.1:" + std::to_string(server.port()) + "/connect/v2";

    run(client->OpenWebSocketClient(url));
    EXPECT_NE(client->m_WebSocketState(), 2) << "the test CA is not trusted yet";
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, url));

    // Server and URL stay the same and only the trust anchor changes, so the differing outcomes
    // come from certificate verification. The same client picks up the new setting at its next
    // open.
    app::AppSettings::Current().caFile = (dir / "ca.pem").string();
    run(client->OpenWebSocketClient(url));
    EXPECT_EQ(client->m_WebSocketState(), 2);
    run(client->SendMessage("secure"));
    EXPECT_EQ(server.nextReceived(), "secure");
    run(client->CloseWebSocketClient());
}

}  // namespace
