// Media start-up costs, each beside a reference run of a command-line tool on
// the same files:
//   - open to first rendered picture: the playback component (libmpv, software
//     rendering into memory, including starting the player; the audio track is
//     decoded to the null output) against the mpv command line showing its
//     first frame (--frames=1, video to the null output, audio not decoded, no
//     config) as a whole process, start-up and exit included; with audio on,
//     its exit alone waits out the audio buffer, which would flatter us;
//   - a 600x300 thumbnail plus the duration, per file: the in-process frame
//     grabber against ffmpegthumbnailer writing a 600-wide raw RGB picture
//     (it reports no duration, so the reference does less work).
// Clips are made once with ffmpeg in a temporary folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FramePump.h"
#include "engine/core/Log.h"
#include "engine/media/FrameGrabber.h"
#include "engine/media/MediaPlayer.h"
#include "engine/media/MediaSettings.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

int runQuiet(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Clips {
    fs::path dir;
    std::string playClip;
    std::vector<std::string> thumbFiles;
    bool ok = true;
    Clips() {
        dir = fs::temp_directory_path() / ("vyr-bench-media-" + std::to_string(getpid()));
        fs::create_directories(dir);
        playClip = (dir / "play.mp4").string();
        ok = runQuiet(
                 {"ffmpeg",  "-nostdin", "-y",  "-f",        "lavfi",     "-i",         "testsrc2=s=1280x720:r=30:d=5",
                  "-f",      "lavfi",    "-i",  "sine=d=5",  "-c:v",      "libx264",    "-pix_fmt",
                  "yuv420p", "-c:a",     "aac", "-shortest", "-movflags", "+faststart", playClip}) == 0;
        const char* sizes[] = {"1280x720", "1920x1080", "640x360", "1280x720", "854x480"};
        for (int i = 0; i < 5 && ok; ++i) {
            std::string f = (dir / ("thumb" + std::to_string(i) + ".mp4")).string();
            ok = runQuiet({"ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i",
                           std::string("testsrc2=s=") + sizes[i] + ":r=25:d=8", "-c:v", "libx264", "-pix_fmt",
                           "yuv420p", "-g", "50", f}) == 0;
            thumbFiles.push_back(f);
        }
    }
    ~Clips() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const Clips& clips() {
    static Clips c;
    return c;
}

void OpenToFirstFrame_PlaybackComponent(benchmark::State& state) {
    if (!clips().ok) return state.SkipWithError("ffmpeg could not make the clip");
    engine::media::MediaSettings s;
    s.audioOutput = false;
    engine::media::ScopedMediaSettings scoped(s);
    engine::LogCapture quiet;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<engine::Engine>(*new engine::ManualClock, 1);
        engine::FramePump pump(*engine);
        auto* player = engine->createObject("Player")->addComponent<engine::media::MediaPlayer>();
        state.ResumeTiming();
        player->openMedia(clips().playClip, true);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (player->frameVersion() == 0 && std::chrono::steady_clock::now() < deadline) {
            pump.tick(1.0 / 60);
            if (player->frameVersion() == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        state.PauseTiming();
        if (player->frameVersion() == 0) state.SkipWithError("no picture within 10 s");
        const engine::Clock* clock = &engine->clock();
        engine.reset();
        delete clock;
        state.ResumeTiming();
    }
}
BENCHMARK(OpenToFirstFrame_PlaybackComponent)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void OpenToFirstFrame_MpvCommandLine(benchmark::State& state) {
    if (!clips().ok) return state.SkipWithError("ffmpeg could not make the clip");
    for (auto _ : state) {
        int rc = runQuiet({"mpv", "--no-config", "--really-quiet", "--vo=null", "--no-audio", "--frames=1",
                           clips().playClip});
        if (rc != 0) state.SkipWithError("mpv failed");
    }
}
BENCHMARK(OpenToFirstFrame_MpvCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void ThumbnailAndDuration_FrameGrabber(benchmark::State& state) {
    if (!clips().ok) return state.SkipWithError("ffmpeg could not make the clips");
    long bytes = 0;
    for (auto _ : state) {
        for (const std::string& f : clips().thumbFiles) {
            engine::media::FrameGrabber g;
            if (!g.open(f)) return state.SkipWithError(g.error().c_str());
            int seconds = g.frameRate() > 0 ? int(g.frameCount() / g.frameRate()) : 0;
            auto img = g.grabFrame(600, 300, 1);
            if (!img) return state.SkipWithError(g.error().c_str());
            bytes += long(img->rgba.size()) + seconds;
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * long(clips().thumbFiles.size()));
}
BENCHMARK(ThumbnailAndDuration_FrameGrabber)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void Thumbnail_ffmpegthumbnailer(benchmark::State& state) {
    if (!clips().ok) return state.SkipWithError("ffmpeg could not make the clips");
    std::string out = (clips().dir / "thumb.rgb").string();
    for (auto _ : state) {
        for (const std::string& f : clips().thumbFiles) {
            if (runQuiet({"ffmpegthumbnailer", "-i", f, "-o", out, "-s", "600", "-t", "00:00:00", "-c", "rgb"}) != 0)
                return state.SkipWithError("ffmpegthumbnailer failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * long(clips().thumbFiles.size()));
}
BENCHMARK(Thumbnail_ffmpegthumbnailer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
