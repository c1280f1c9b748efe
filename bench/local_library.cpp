// The local player's per-file work: format detection of a 1080p side-by-side
// Matroska clip (VideoFormatProbe) against `ffprobe` reading the same
// stream side data, and the store's commit of one changed position
// (put + flush: one WAL transaction on its writer thread) against the
// sqlite3 command line doing the same upsert. Files are made once in a
// temporary folder and removed at the end.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/media/VideoFormatProbe.h"
#include "local/LibraryStore.h"

namespace {

namespace fs = std::filesystem;

struct Fixture {
    fs::path root;
    std::string clip;
    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "vyr-library-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root = pattern;
        clip = (root / "concert_SBS.mkv").string();
        const std::string cmd =
            "ffmpeg -nostdin -y -loglevel error -f lavfi -i testsrc2=s=1920x1080:r=30:d=10 "
            "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -metadata:s:v stereo_mode=left_right '" +
            clip + "'";
        if (std::system(cmd.c_str()) != 0) throw std::runtime_error("ffmpeg failed");
    }
    ~Fixture() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    static Fixture& get() {
        static Fixture f;
        return f;
    }
};

void BM_Probe(benchmark::State& state) {
    const std::string clip = Fixture::get().clip;
    for (auto _ : state) {
        auto v = engine::media::VideoFormatProbe::probe(clip);
        if (v.format.layout != engine::media::StereoLayout::SideBySide) state.SkipWithError("wrong layout");
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_Probe)->Unit(benchmark::kMillisecond);

void BM_FfprobeCommandLine(benchmark::State& state) {
    const std::string cmd = "ffprobe -v error -select_streams v:0 -show_entries stream_side_data '" +
                            Fixture::get().clip + "' >/dev/null";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("ffprobe failed");
}
BENCHMARK(BM_FfprobeCommandLine)->Unit(benchmark::kMillisecond);

void BM_StorePutFlush(benchmark::State& state) {
    LibraryStore store((Fixture::get().root / "store").string());
    store.waitLoaded();
    LocalFileState s;
    s.key = Fixture::get().clip;
    s.duration = 600;
    double t = 0;
    for (auto _ : state) {
        s.position = (t += 1);
        store.put(s);
        store.flush();
    }
}
BENCHMARK(BM_StorePutFlush)->Unit(benchmark::kMicrosecond);

void BM_Sqlite3CommandLineUpsert(benchmark::State& state) {
    const std::string db = (Fixture::get().root / "cli.sqlite").string();
    std::system(("sqlite3 '" + db +
                 "' 'PRAGMA journal_mode=WAL; CREATE TABLE IF NOT EXISTS files(key TEXT PRIMARY KEY, position REAL)' "
                 ">/dev/null")
                    .c_str());
    double t = 0;
    for (auto _ : state) {
        const std::string cmd = "sqlite3 '" + db + "' \"INSERT INTO files VALUES('a', " + std::to_string(t += 1) +
                                ") ON CONFLICT(key) DO UPDATE SET position=excluded.position\" >/dev/null";
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("sqlite3 failed");
    }
}
BENCHMARK(BM_Sqlite3CommandLineUpsert)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
