// Hostile media, for the thumbnailer and for the player: each is refused
// within a bounded time and memory, and shows the failure state (an empty
// thumbnail with a reason; the player's error event). Inputs are made here.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <random>
#include <vector>

#include "HostileInputs.h"
#include "MediaFixtures.h"
#include "engine/media/MpvBackend.h"
#include "engine/media/Thumbnail.h"

using engine::media::MediaPlayer;
using engine::media::VideoErrorCode;
using engine::media::VideoEventType;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double kSlowdown = 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr double kSlowdown = 4;
#else
constexpr double kSlowdown = 1;
#endif
#else
constexpr double kSlowdown = 1;
#endif

constexpr double kAnswerSeconds = 2.0 * kSlowdown;   // each input is answered within this
constexpr std::int64_t kMemoryBudget = 128LL << 20;  // peak rise over the baseline

enum class Input {
    HugeDeclaredPicture,  // a PNG saying 16000 x 16000, under a .mp4 name
    HugeDeclaredVideo,    // that picture as the video track of a real .mov
    Truncated,            // a video cut before its index
    ZeroLength,
    RandomBytes,
    TablesWithoutPictures,  // a transport stream that announces video and carries none
    FifoWithoutWriter,
    FifoFedForever,
    EndlessHttpBody,  // the player only: the thumbnailer reads local files
};

struct Case {
    const char* name;
    Input input;
    double answerSeconds = kAnswerSeconds;
};

const Case kCases[] = {
    {"HugeDeclaredPicture", Input::HugeDeclaredPicture},
    {"HugeDeclaredVideo", Input::HugeDeclaredVideo},
    {"Truncated", Input::Truncated},
    {"ZeroLength", Input::ZeroLength},
    {"RandomBytes", Input::RandomBytes},
    {"TablesWithoutPictures", Input::TablesWithoutPictures},
    {"FifoWithoutWriter", Input::FifoWithoutWriter},
    {"FifoFedForever", Input::FifoFedForever},
    // libmpv reads up to 10 MiB of a stream to recognise its format and runs
    // every probe on it (no option bounds that): about 1.5 s of its demuxer
    // thread here, more on a loaded machine, never the frame loop's. Its
    // bound is the bytes read (checked below); the time only has a watchdog.
    {"EndlessHttpBody", Input::EndlessHttpBody, 5 * kAnswerSeconds},
};

// The thumbnailer reads local files only.
const std::vector<Case> kLocalCases(std::begin(kCases), std::end(kCases) - 1);

std::string caseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Makes the input of one case; keeps FIFO feeders and servers alive with it.
struct Prepared {
    std::string source;
    std::unique_ptr<hostile::Fifo> fifo;
    std::unique_ptr<hostile::LoopbackServer> server;
    bool ok = false;
};

Prepared prepare(Input input) {
    const auto& clips = mediatest::Clips::get();
    Prepared p;
    auto file = [&](const std::string& name, const std::string& bytes) {
        p.source = (clips.dir / name).string();
        std::ofstream(p.source, std::ios::binary) << bytes;
        p.ok = clips.ok;
    };
    switch (input) {
        case Input::HugeDeclaredPicture:
            p.source = (clips.dir / "huge.mp4").string();
            p.ok = hostile::writeBlackPng(p.source, 16000, 16000);
            break;
        case Input::HugeDeclaredVideo: {
            std::string png = (clips.dir / "huge-frame.png").string();
            p.source = (clips.dir / "huge-frame.mov").string();
            p.ok = hostile::writeBlackPng(png, 16000, 16000) &&
                   mediatest::run("ffmpeg -nostdin -y -loglevel error -f png_pipe -i " + png + " -c copy -f mov " +
                                  p.source);
            break;
        }
        case Input::Truncated: {
            std::string indexLast = (clips.dir / "index-last.mp4").string();
            if (!mediatest::run(
                    "ffmpeg -nostdin -y -loglevel error -f lavfi -i testsrc2=s=160x90:r=25:d=2 -c:v libx264 " +
                    indexLast))
                return p;
            std::string all = readAll(indexLast);
            file("truncated.mp4", all.substr(0, all.size() / 2));
            break;
        }
        case Input::ZeroLength: file("empty.mp4", ""); break;
        case Input::RandomBytes: {
            std::mt19937 rng(7);
            std::string noise(200000, '\0');
            for (auto& c : noise) c = char(rng());
            file("noise.mp4", noise);
            break;
        }
        case Input::TablesWithoutPictures: {
            std::string ts = (clips.dir / "tables.ts").string();
            if (!mediatest::run("ffmpeg -nostdin -y -loglevel error -f lavfi -i testsrc2=s=160x90:r=25:d=1 "
                                "-c:v mpeg2video -f mpegts " +
                                ts))
                return p;
            std::string all = readAll(ts);
            // Keep the tables (PAT, SDT, PMT), then only null packets.
            std::string bytes;
            for (size_t at = 0; at + 188 <= all.size() && bytes.size() < 3 * 188; at += 188) {
                int pid = ((uint8_t(all[at + 1]) & 0x1f) << 8) | uint8_t(all[at + 2]);
                if (pid < 0x20 || pid == 0x1000) bytes += all.substr(at, 188);
            }
            std::string null(188, '\xff');
            null[0] = 0x47, null[1] = 0x1f, null[2] = char(0xff), null[3] = 0x10;
            while (bytes.size() < 20000 * 188) bytes += null;
            file("tables.ts", bytes);
            break;
        }
        case Input::FifoWithoutWriter:
        case Input::FifoFedForever:
            p.fifo = std::make_unique<hostile::Fifo>((clips.dir / "stream.ts").string(),
                                                     input == Input::FifoFedForever);
            p.source = p.fifo->path();
            p.ok = p.fifo->ok();
            break;
        case Input::EndlessHttpBody:
            p.server = std::make_unique<hostile::LoopbackServer>(hostile::LoopbackServer::Mode::Endless);
            p.source = p.server->url();
            p.ok = p.server->ok();
            break;
    }
    return p;
}

class ThumbnailerRefuses : public ::testing::TestWithParam<Case> {};

TEST_P(ThumbnailerRefuses, QuicklyCheaplyAndWithAReason) {
    Prepared in = prepare(GetParam().input);
    ASSERT_TRUE(in.ok) << "the input could not be made";
    hostile::PeakMemory peak;
    auto start = std::chrono::steady_clock::now();
    // On a worker, as the library runs it; the watchdog fails the test instead of hanging it.
    auto job = std::async(std::launch::async, [&] { return engine::media::makeThumbnail(in.source, 160, 90); });
    ASSERT_EQ(job.wait_for(std::chrono::duration<double>(GetParam().answerSeconds)), std::future_status::ready)
        << "no answer within " << GetParam().answerSeconds << " s";
    engine::media::Thumbnail t = job.get();
    EXPECT_FALSE(t.picture);
    EXPECT_FALSE(t.error.empty());
    EXPECT_LE(peak.riseBytes(), kMemoryBudget) << "peak rose by " << (peak.riseBytes() >> 20) << " MiB";
    std::printf("[ figures  ] %s: \"%s\" after %.0f ms, peak +%lld MiB\n", GetParam().name, t.error.c_str(),
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
                static_cast<long long>(peak.riseBytes() >> 20));
}

INSTANTIATE_TEST_SUITE_P(Inputs, ThumbnailerRefuses, ::testing::ValuesIn(kLocalCases), caseName);

class PlayerRefuses : public mediatest::RealPlayerTest, public ::testing::WithParamInterface<Case> {
protected:
    // Ticks frames until pred holds or the time is up, failing on a frame
    // that takes longer than the whole answer may (the frame-loop watchdog).
    bool tickWatched(const std::function<bool()>& pred, double seconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (pred()) return true;
            auto start = std::chrono::steady_clock::now();
            tick();
            double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            EXPECT_LT(took, kAnswerSeconds) << "a frame stood still for " << took << " s";
            if (took >= kAnswerSeconds) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pred();
    }
};

TEST_P(PlayerRefuses, WithItsErrorEventWhileFramesGoOn) {
    Prepared in = prepare(GetParam().input);
    ASSERT_TRUE(in.ok) << "the input could not be made";
    MediaPlayer* p = makePlayer();
    tick();
    hostile::PeakMemory peak;
    auto start = std::chrono::steady_clock::now();
    p->openMedia(in.source, true);
    ASSERT_TRUE(tickWatched([&] { return saw(VideoEventType::Error); }, GetParam().answerSeconds))
        << "no error event within " << GetParam().answerSeconds << " s";
    EXPECT_FALSE(p->isMediaOpened());
    EXPECT_FALSE(p->hasFrame());
    if (in.server) {
        // 10 MiB probed, plus what the socket buffers on both sides hold.
        EXPECT_LT(in.server->bytesSent(), 40LL << 20) << "the endless body was read past the probe";
        std::printf("[ figures  ] %s: %lld MiB of the body taken\n", GetParam().name,
                    static_cast<long long>(in.server->bytesSent() >> 20));
    }
    EXPECT_LE(peak.riseBytes(), kMemoryBudget) << "peak rose by " << (peak.riseBytes() >> 20) << " MiB";
    std::printf("[ figures  ] %s: error %d after %.0f ms, peak +%lld MiB\n", GetParam().name, int(events.back().error),
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
                static_cast<long long>(peak.riseBytes() >> 20));
}

INSTANTIATE_TEST_SUITE_P(Inputs, PlayerRefuses, ::testing::ValuesIn(kCases), caseName);

}  // namespace
