// MD5 of a large file through ToolMD5's stream digest, against the system's
// md5sum on the same file, side by side. The file (1 GiB unless
// VYR_MD5_BENCH_MIB says otherwise) is made in a temporary folder, read once
// before timing so both run from the page cache, and deleted at the end.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/ToolMD5.h"

namespace {

namespace fs = std::filesystem;

class BigFile {
public:
    BigFile() {
        std::string pattern = (fs::temp_directory_path() / "vyr-md5-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        path_ = (dir_ / "big.bin").string();
        const char* mib = std::getenv("VYR_MD5_BENCH_MIB");
        size_t total = size_t(mib && *mib ? std::atol(mib) : 1024) << 20;
        std::ofstream out(path_, std::ios::binary);
        std::vector<std::uint64_t> chunk((1 << 20) / 8);
        std::uint64_t x = 0x9e3779b97f4a7c15ull;
        for (size_t written = 0; written < total; written += chunk.size() * 8) {
            for (auto& w : chunk) {  // xorshift: incompressible, no two chunks alike
                x ^= x << 13;
                x ^= x >> 7;
                x ^= x << 17;
                w = x;
            }
            out.write(reinterpret_cast<const char*>(chunk.data()), std::streamsize(chunk.size() * 8));
        }
        bytes_ = total;
    }
    ~BigFile() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const std::string& path() const { return path_; }
    size_t bytes() const { return bytes_; }

private:
    fs::path dir_;
    std::string path_;
    size_t bytes_ = 0;
};

BigFile& file() {
    static BigFile f;
    return f;
}

std::string ours() {
    std::ifstream in(file().path(), std::ios::binary);
    return ToolMD5::GetMD5(in);
}

std::string md5sum() {
    std::string cmd = "md5sum '" + file().path() + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(cmd.c_str(), "r"), ::pclose);
    if (!pipe) throw std::runtime_error("cannot run md5sum");
    char line[64] = {};
    if (!std::fgets(line, sizeof line, pipe.get())) throw std::runtime_error("md5sum gave no output");
    return std::string(line, 32);
}

double seconds(const std::function<void()>& fn) {
    auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Each iteration digests the file both ways; the counters give both times
// and ours / md5sum (below 1: faster than md5sum).
void BM_Md5FileSideBySide(benchmark::State& state) {
    const std::string expected = md5sum();  // also warms the page cache
    if (ours() != expected) {
        state.SkipWithError("digests differ");
        return;
    }
    double oursTotal = 0, theirsTotal = 0;
    for (auto _ : state) {
        double a = seconds([] { benchmark::DoNotOptimize(ours()); });
        double b = seconds([] { benchmark::DoNotOptimize(md5sum()); });
        oursTotal += a;
        theirsTotal += b;
        state.SetIterationTime(a);
    }
    const double n = double(state.iterations());
    state.counters["ours_s"] = oursTotal / n;
    state.counters["md5sum_s"] = theirsTotal / n;
    state.counters["ratio_ours_to_md5sum"] = oursTotal / theirsTotal;
    state.counters["ours_MiB_per_s"] = double(file().bytes()) / (1 << 20) / (oursTotal / n);
    state.SetBytesProcessed(int64_t(file().bytes()) * state.iterations());
}
BENCHMARK(BM_Md5FileSideBySide)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;  // the file is removed by its static's destructor
}
