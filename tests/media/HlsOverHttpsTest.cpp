// HLS over HTTPS on loopback: a development CA made with the openssl command
// line, a Python HTTPS server (https_server.py, which exits by itself after a
// minute, so a crashed test leaves nothing running), and an HLS made by ffmpeg.
#include <unistd.h>

#include <fstream>
#include <memory>

#include "MediaFixtures.h"
#include "engine/media/MpvBackend.h"
#include "support/ChildProcess.h"

using engine::media::MediaPlayer;
using engine::media::MediaSettings;
using engine::media::ScopedMediaSettings;
using engine::media::VideoErrorCode;
using engine::media::VideoEventType;

namespace mediatest {

namespace {

// Serves a freshly made HLS stream from a local TLS server and plays it, to see which certificates
// the player accepts. HttpsServer keeps its keys, certificates and stream in one folder and owns
// the server process; its ok flag is true only if every step worked. One server lasts for the
// whole suite, and the trust a test plays with comes from the MediaSettings in force when it makes
// its player. The test for a replaced CA starts a second server of its own.
struct HttpsServer {
    std::filesystem::path dir;
    std::string caFile;
    int port = 0;
    std::unique_ptr<vyrtest::ChildProcess> child;
    bool ok = false;

    explicit HttpsServer(const std::string& name = "https") {
        // The process id keeps parallel runs apart, and the name keeps two servers within one run
        // apart.
        dir = std::filesystem::temp_directory_path() / ("vyr-media-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "www");
        std::string d = dir.string();
        caFile = d + "/ca.pem";
        // The tests connect by address, and a client checks an address against the certificate's
        // IP entries, so the common name alone would not do.
        std::ofstream(d + "/server.ext") << "subjectAltName=IP:127.0.0.1,DNS:localhost\n";
        const std::string ssl = "openssl ";
        // The order matters, and the first failure stops the chain: the CA and the server's
        // request must exist before the CA can sign. The stream has a keyframe every 25 frames,
        // one a second, so its 3 seconds can be cut into one-second segments.
        ok = run(ssl + "req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=vyr-dev-ca -keyout " + d + "/ca.key -out " +
                 caFile) &&
             run(ssl + "req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout " + d + "/server.key -out " + d +
                 "/server.csr") &&
             run(ssl + "x509 -req -in " + d + "/server.csr -CA " + caFile + " -CAkey " + d +
                 "/ca.key -CAcreateserial -days 2 -extfile " + d + "/server.ext -out " + d + "/server.pem") &&
             run("ffmpeg -nostdin -y -loglevel error -f lavfi -i testsrc2=s=160x90:r=25:d=3 -c:v libx264 -pix_fmt "
                 "yuv420p -g 25 "
                 "-f hls -hls_time 1 -hls_playlist_type vod " +
                 d + "/www/index.m3u8");
        if (!ok) return;
        child = std::make_unique<vyrtest::ChildProcess>(vyrtest::ChildProcess::pythonScript(
            "media/https_server.py", {d + "/www", d + "/server.pem", d + "/server.key"}));
        // The server prints the port it listens on. 0 stands for a server that did not start, and
        // makes ok false below.
        port = child->running() ? vyrtest::readPortLine(*child) : 0;
        ok = port > 0;
    }
    ~HttpsServer() {
        // The server goes before the folder it serves from is removed. The error code keeps
        // remove_all from throwing out of a destructor.
        child.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port) + "/index.m3u8"; }
};

}  // namespace

class HlsOverHttpsTest : public RealPlayerTest {
protected:
    static void SetUpTestSuite() { server = new HttpsServer(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(server && server->ok) << "the HTTPS fixture could not start"; }
    static HttpsServer* server;
};
HttpsServer* HlsOverHttpsTest::server = nullptr;

TEST_F(HlsOverHttpsTest, PlaysWithTheDevelopmentCa) {
    // A copy of the current settings, so that only the trust anchor differs. It has to be in force
    // before makePlayer().
    MediaSettings s = MediaSettings::current();
    s.caFile = server->caFile;
    ScopedMediaSettings scoped(s);
    MediaPlayer* p = makePlayer();
    ASSERT_TRUE(p->openMedia(server->url(), true));
    // An error ends the wait at once instead of using up the 20 seconds. A position past 0.3 shows
    // that the film really runs, not merely that it opened.
    ASSERT_TRUE(waitFor([&] { return p->currentTime() > 0.3 || saw(VideoEventType::Error); }, 20));
    EXPECT_FALSE(saw(VideoEventType::Error));
    EXPECT_TRUE(p->hasFrame());
    EXPECT_NEAR(p->duration(), 3.0, 0.2);
}

// A development CA renewed in place: the next film trusts the new one.
TEST_F(HlsOverHttpsTest, TrustsACaReplacedAtTheSamePath) {
    // A separate copy to overwrite later, so the shared server's own CA file stays as it was for
    // the other tests.
    std::filesystem::path anchor = server->dir / "anchor.pem";
    std::filesystem::copy_file(server->caFile, anchor, std::filesystem::copy_options::overwrite_existing);
    MediaSettings s = MediaSettings::current();
    s.caFile = anchor.string();
    ScopedMediaSettings scoped(s);
    auto plays = [&](const std::string& url) {
        MediaPlayer* p = makePlayer();
        // Drops the events of the film before, so that saw() speaks only of this one.
        events.clear();
        if (!p->openMedia(url, true)) return false;
        bool ended = waitFor([&] { return p->currentTime() > 0.3 || saw(VideoEventType::Error); }, 20);
        // A timeout counts as not playing, just as an error does.
        bool ok = ended && !saw(VideoEventType::Error);
        engine.destroy(&p->object());
        return ok;
    };
    ASSERT_TRUE(plays(server->url()));

    // Its own folder, keys and port. Both CAs carry the same subject name, so only the key tells
    // them apart, and a certificate signed by the new one does not verify against the old.
    HttpsServer renewed("https-renewed");
    ASSERT_TRUE(renewed.ok) << "the second HTTPS fixture could not start";
    // The settings still hold the same path; nothing but the file's content changes between the
    // two films.
    std::filesystem::copy_file(renewed.caFile, anchor, std::filesystem::copy_options::overwrite_existing);
    EXPECT_TRUE(plays(renewed.url())) << "the new CA at the old path was not used";
}

TEST_F(HlsOverHttpsTest, RefusesACertificateItCannotVerify) {
    // FFmpeg's own messages (the certificate's) go to the oldest live core:
    // let the earlier tests' cores finish going first.
    ASSERT_TRUE(waitFor([] { return engine::media::MpvBackend::retiringCores() == 0; }));
    MediaPlayer* p = makePlayer();  // no trust anchor: the development CA is unknown
    // Success here means only that loading has begun; the refusal arrives later, as an event.
    ASSERT_TRUE(p->openMedia(server->url(), true));
    ASSERT_TRUE(waitFor([&] { return saw(VideoEventType::Error); }, 20));
    EXPECT_EQ(events.back().error, VideoErrorCode::LoadFailed);
    EXPECT_FALSE(saw(VideoEventType::Opened));
    EXPECT_FALSE(p->isMediaOpened());
    EXPECT_TRUE(log.contains("certificate")) << "refused for its certificate, not for something else";
}

}  // namespace mediatest
