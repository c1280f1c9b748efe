// Every fuzz target over its seed corpus and its saved crash inputs: each
// input must pass the target's checks without a throw, a crash or a
// sanitizer report.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "fuzz/FuzzTarget.h"

namespace {

namespace fs = std::filesystem;

// VYR_FUZZ_DIR has to be a string literal set by the build; corpus, dict, regressions and targets
// are looked up beneath it.
const fs::path kFuzzDir = VYR_FUZZ_DIR;

// Takes the files at any depth below the directory. The error code makes a missing directory yield
// an empty list instead of a throw, so callers that need inputs must check for emptiness
// themselves.
std::vector<fs::path> InputsIn(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(dir, ec))
        if (entry.is_regular_file()) files.push_back(entry.path());
    // Directory iteration order is unspecified; sorting gives the same replay order on each run.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> TargetNames() {
    std::vector<std::string> names;
    for (const vyrfuzz::Target& t : vyrfuzz::Registry()) names.emplace_back(t.name);
    return names;
}

class FuzzRegress : public testing::TestWithParam<std::string> {
protected:
    const vyrfuzz::Target& target() const {
        for (const vyrfuzz::Target& t : vyrfuzz::Registry())
            if (GetParam() == t.name) return t;
        // replay() calls target() inside its try block, so this throw would appear as a failure
        // for the input at hand.
        throw std::logic_error("unknown target " + GetParam());
    }
    void replay(const std::vector<fs::path>& inputs) {
        for (const fs::path& file : inputs) {
            // Adds the input's path to failures reported in this iteration, which otherwise name
            // only the target.
            SCOPED_TRACE(file.string());
            // Binary mode keeps the bytes as saved, with no newline translation.
            std::ifstream in(file, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            try {
                target().entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            } catch (const std::exception& e) {
                ADD_FAILURE() << "threw: " << e.what();
            } catch (...) {
                ADD_FAILURE() << "threw a non-standard exception";
            }
            // Collected after each input, even one that threw, so that check failures appear under
            // the trace of the file that caused them.
            for (const std::string& failure : vyrfuzz::TakeFailures()) ADD_FAILURE() << failure;
        }
    }
};

// These are EXPECTs, so a missing dictionary is reported and the seeds are still replayed.
TEST_P(FuzzRegress, SeedCorpus) {
    std::vector<fs::path> seeds = InputsIn(kFuzzDir / "corpus" / GetParam());
    EXPECT_FALSE(seeds.empty()) << "every target has a seed corpus in fuzz/corpus/" << GetParam();
    EXPECT_TRUE(fs::is_regular_file(kFuzzDir / "dict" / (GetParam() + ".dict")))
        << "every target has a dictionary in fuzz/dict/";
    replay(seeds);
}

// A target without a regressions directory passes here, because InputsIn returns an empty list and
// emptiness is not checked.
TEST_P(FuzzRegress, SavedCrashInputs) { replay(InputsIn(kFuzzDir / "regressions" / GetParam())); }

// The target name becomes the test name suffix unchanged, so it must be unique and hold only
// characters gtest accepts there.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegress, testing::ValuesIn(TargetNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(FuzzRegressLayout, EveryTargetSourceIsReplayed) {
    // A target added to fuzz/targets but not registered would never be replayed.
    std::set<std::string> registered;
    for (const std::string& name : TargetNames()) registered.insert(name);
    // The file name without its extension must equal the registered name: targets/foo.cpp needs a
    // target called foo. Helper files below targets are held to the same rule.
    for (const fs::path& source : InputsIn(kFuzzDir / "targets"))
        EXPECT_TRUE(registered.count(source.stem().string())) << source;
    // The reverse check: a regressions directory left under an unregistered name would be skipped
    // by SavedCrashInputs. This iterator takes no error code, so the regressions directory itself
    // must exist.
    for (const fs::path& dir : {kFuzzDir / "regressions"})
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_directory()) EXPECT_TRUE(registered.count(entry.path().filename().string())) << entry.path();
}

}  // namespace
