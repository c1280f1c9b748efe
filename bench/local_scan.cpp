// The local library's folder walk against a plain one-pass recursive
// listing of the same tree, side by side. The tree (2,000 folders, 10 files
// each, a fifth of them ".mp4") is made once in a temporary folder, walked
// once before timing so both run from the cache, and deleted at the end.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "local/LocalVideoWalk.h"

namespace {

namespace fs = std::filesystem;

class Tree {
public:
    Tree() {
        std::string pattern = (fs::temp_directory_path() / "vyr-scan-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
        for (int a = 0; a < 40; ++a)
            for (int b = 0; b < 50; ++b) {
                fs::path dir = root_ / ("album" + std::to_string(a)) / ("day" + std::to_string(b));
                fs::create_directories(dir);
                for (int f = 0; f < 10; ++f)
                    std::ofstream(dir / ("clip" + std::to_string(f) + (f % 5 == 0 ? ".mp4" : ".jpg"))).flush();
            }
        WalkLocalVideoFolders({root_.string()}, engine::CancelToken());
    }
    ~Tree() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    std::string root() const { return root_.string(); }

private:
    fs::path root_;
};

const Tree& tree() {
    static Tree t;
    return t;
}

void BM_LibraryWalk(benchmark::State& state) {
    const std::string root = tree().root();
    size_t found = 0;
    for (auto _ : state) {
        LocalVideoWalkResult r = WalkLocalVideoFolders({root}, engine::CancelToken());
        found = r.paths.size();
        benchmark::DoNotOptimize(r);
    }
    state.counters["videos"] = double(found);
}

// Reference: one recursive listing, filtering names as it goes.
void BM_RecursiveListing(benchmark::State& state) {
    const std::string root = tree().root();
    size_t found = 0;
    for (auto _ : state) {
        std::vector<std::string> paths;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const std::string p = entry.path().string();
            if (entry.is_regular_file() && p.size() >= 4 && p.compare(p.size() - 4, 4, ".mp4") == 0) paths.push_back(p);
        }
        found = paths.size();
        benchmark::DoNotOptimize(paths);
    }
    state.counters["videos"] = double(found);
}

BENCHMARK(BM_LibraryWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecursiveListing)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
