// Decoding a 50-record video page (a real reply of the substitute service's
// catalogue) into RootData<VideoInfoList>, three ways side by side:
//   - FromJson: the reply reader (simdjson on-demand against the record
//     shapes, every value checked as the reading rule asks);
//   - SimdjsonRaw: simdjson on-demand written by hand for these records,
//     fields looked up in order, the rule's type checks, nothing else
//     checked (the floor);
//   - Reference: FromJsonReference, the nlohmann document reader it replaced.
// Ratios to SimdjsonRaw are printed at the end.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstdio>
#include <map>
#include <string>

#include "content/DataVideoInfo.h"
#include "content/RootData.h"
#include "sim/content/Catalogue.h"

using namespace LumoraSpace;
namespace od = simdjson::ondemand;

namespace {

// Built on the first call and kept for the process's life, so the three benchmarks decode the same
// bytes and record() counts the same size.
const std::string& page() {
    static const std::string text = [] {
        sim::Catalogue c;
        return c.VideosByTypeAndFormat("https://127.0.0.1:1/", c.UserForToken(sim::Catalogue::kDevToken), 0, 0, 1, 50)
            .dump();
    }();
    return text;
}

// find_field only scans forward from the last key read. A missing key or a value of another type
// leaves out as it was. The view points into the parser's own buffer, so assign copies the text
// out.
void str(od::object& o, const char* key, std::string& out) {
    std::string_view s;
    if (o.find_field(key).get_string().get(s) == simdjson::SUCCESS) out.assign(s);
}
// Parsed as 64 bits first, then range-checked: 3000000000 reads as an int64 but exceeds INT32_MAX,
// so out keeps its default instead of a wrapped value.
void i32(od::object& o, const char* key, int& out) {
    int64_t v;
    if (o.find_field(key).get_int64().get(v) == simdjson::SUCCESS && v >= INT32_MIN && v <= INT32_MAX) out = int(v);
}
// Only a JSON true or false is taken; a 1 or "true" leaves out unchanged.
void boolean(od::object& o, const char* key, bool& out) {
    bool v;
    if (o.find_field(key).get_bool().get(v) == simdjson::SUCCESS) out = v;
}

// Returns false only if iteration cannot start or the root is not an object. Later mismatches just
// leave defaults, which is why the caller also checks the record count. The document borrows from
// both parser and text, so both must outlive this call.
bool rawRead(od::parser& parser, const simdjson::padded_string& text, RootData<VideoInfoList>& env) {
    od::document doc;
    if (parser.iterate(text).get(doc)) return false;
    od::object root;
    if (doc.get_object().get(root)) return false;
    i32(root, "code", env.code);
    od::array data;
    if (root.find_field("data").get_array().get(data) == simdjson::SUCCESS) {
        for (auto item : data) {
            auto v = std::make_shared<DataVideoInfo>();
            od::object o;
            if (item.get_object().get(o) == simdjson::SUCCESS) {
                // These calls must follow the key order of the reply. Asking for user_id before id
                // would scan past id; the later search for id would then run to the object's end
                // and leave the remaining fields at their defaults.
                str(o, "id", v->id);
                str(o, "user_id", v->user_id);
                str(o, "user_name", v->user_name);
                str(o, "nickname", v->nickname);
                str(o, "user_headimg", v->user_headimg);
                i32(o, "type", v->type);
                i32(o, "format_type", v->format_type);
                str(o, "collection_id", v->collection_id);
                str(o, "collection_name", v->collection_name);
                str(o, "cover_img", v->cover_img);
                str(o, "title", v->title);
                str(o, "video_url", v->video_url);
                str(o, "video_cover_img", v->video_cover_img);
                boolean(o, "is_like", v->is_like);
                boolean(o, "is_collect", v->is_collect);
                i32(o, "num_views", v->num_views);
                i32(o, "likes", v->likes);
                i32(o, "approve_status", v->approve_status);
                boolean(o, "is_public", v->is_public);
                i32(o, "is_report", v->is_report);
                str(o, "report_reason", v->report_reason);
                str(o, "createtime_ts", v->createtime_ts);
                boolean(o, "can_download", v->can_download);
                i32(o, "collect_count", v->collect_count);
                i32(o, "comments_count", v->comments_count);
                str(o, "iv_id", v->iv_id);
                str(o, "vod_videoid", v->vod_videoid);
            }
            // Pushed even when the element was not an object, so data.size() matches the number of
            // array elements visited.
            env.data.push_back(std::move(v));
        }
    }
    // Read after the loop because the document has a single forward cursor, and these keys come
    // after data.
    str(root, "otherValue", env.otherValue);
    str(root, "message", env.message);
    boolean(root, "result", env.result);
    i32(root, "total", env.total);
    return true;
}


void record(benchmark::State& state) {
    state.SetBytesProcessed(int64_t(state.iterations() * page().size()));
    state.counters["records"] = 50;
}

void BM_FromJson(benchmark::State& state) {
    for (auto _ : state) {
        RootData<VideoInfoList> env;
        if (!FromJson(page(), env) || env.data.size() != 50) state.SkipWithError("page not read");
        benchmark::DoNotOptimize(env);
    }
    record(state);
}

void BM_SimdjsonRaw(benchmark::State& state) {
    // Kept outside the loop so its internal buffers are reused between iterations.
    od::parser parser;
    for (auto _ : state) {
        // The copy into a padded buffer is part of every read (FromJson does it too).
        simdjson::padded_string text(page());
        // Fresh each time: rawRead appends, so a reused envelope would hold 100 records on the
        // second pass and fail the check.
        RootData<VideoInfoList> env;
        if (!rawRead(parser, text, env) || env.data.size() != 50) state.SkipWithError("page not read");
        benchmark::DoNotOptimize(env);
    }
    record(state);
}

void BM_Reference(benchmark::State& state) {
    for (auto _ : state) {
        RootData<VideoInfoList> env;
        if (!FromJsonReference(page(), env) || env.data.size() != 50) state.SkipWithError("page not read");
        benchmark::DoNotOptimize(env);
    }
    record(state);
}

// ReportRuns collects times as benchmarks finish; Finalize runs after the last one, when the
// ratios can be worked out.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // Drops "BM_" and anything from the first slash: "BM_FromJson/iterations:5" becomes
            // "FromJson".
            std::string name = r.benchmark_name().substr(3);
            times_[name.substr(0, name.find('/'))] = r.GetAdjustedCPUTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // Indexing a missing name gives 0, so a filter that leaves out SimdjsonRaw ends here
        // rather than dividing by zero.
        double raw = times_["SimdjsonRaw"];
        if (raw <= 0) return;
        std::printf("page: %zu bytes, 50 records\n", page().size());
        for (const char* n : {"FromJson", "Reference"})
            if (times_.count(n)) std::printf("%s / SimdjsonRaw = %.2fx\n", n, times_[n] / raw);
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

// All three share one unit, because the ratios divide times already scaled to each benchmark's
// unit.
BENCHMARK(BM_SimdjsonRaw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FromJson)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reference)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // Written out instead of BENCHMARK_MAIN so that the custom reporter can be passed in.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
