/*
 * Runs the content service as a child process and reads the port from its standard output. The
 * constructor blocks until the ready line arrives, the child closes its output or the deadline
 * passes, so callers check running() or error() before using url(). Requests are observed through
 * the record file, which is read anew on each call, and the destructor ends the child before
 * deleting that file.
 */
#include "support/SimProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/net/HttpClient.h"

extern char** environ;

namespace vyrtest {

namespace {

// Reads two digits per byte, so "4a4b" gives "JK". A trailing odd digit is dropped, and a pair
// that does not start with a hex digit makes std::stoi throw.
std::string fromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

}  // namespace

bool RecordedRequest::hasHeader(const std::string& name) const {
    for (const auto& [n, v] : headers)
        if (strcasecmp(n.c_str(), name.c_str()) == 0) return true;
    return false;
}

// The first match wins when a header is repeated. An empty value and an absent header both give
// "", so use hasHeader to tell them apart.
std::string RecordedRequest::header(const std::string& name) const {
    for (const auto& [n, v] : headers)
        if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
    return "";
}

SimProcess::SimProcess(std::vector<std::string> extraArgs) {
    dataDir_ = std::string(VYR_BINARY_DIR) + "/test-data/content-sim";
    std::filesystem::create_directories(dataDir_);
    char name[] = "/tmp/vyr-sim-record-XXXXXX";
    // mkstemp fills in the X's in name and creates the file. The descriptor is closed at once
    // because the child is given the path.
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    recordFile_ = name;

    std::vector<std::string> args = {std::string(VYR_BINARY_DIR) + "/bin/vyr-content-sim",
                                     "--port",
                                     "0",
                                     "--data-dir",
                                     dataDir_,
                                     "--record",
                                     recordFile_};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    // The pointers refer to the strings in args, so args must not change between here and the
    // spawn. The list ends with a null pointer, as posix_spawn requires.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) {
        error_ = "pipe failed";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid_ = -1;
        error_ = "cannot start " + args[0];
    }
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up its copy of the write end. Otherwise read would not see end of file when
    // the child exits early, and the loop would run to its deadline.
    close(out[1]);

    // The first start makes the media; later ones are ready at once.
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        // The 200 ms limit brings the loop back to its deadline check while the child is silent.
        if (poll(&p, 1, 200) <= 0) continue;
        char c;
        if (read(out[0], &c, 1) != 1) break;
        if (c != '\n') {
            line += c;
            continue;
        }
        // The number starts 11 characters after the match, the length of the searched text: "ready
        // port=8443" gives 8443. Other lines are discarded.
        auto at = line.find("ready port=");
        if (at != std::string::npos) {
            port_ = std::atoi(line.c_str() + at + 11);
            break;
        }
        line.clear();
    }
    close(out[0]);
    if (port_ <= 0 && error_.empty()) error_ = "the service did not report ready";
    // The shared client needs the service's CA before any HTTPS request to it, including the one
    // in setFailure.
    if (port_ > 0) engine::net::HttpClient::shared().setExtraCaFile(caFile());
}

SimProcess::~SimProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        // Waiting reaps the child and ensures that it has exited before its record file is
        // removed.
        waitpid(pid_, &status, 0);
    }
    std::remove(recordFile_.c_str());
}

std::string SimProcess::url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

std::string SimProcess::caFile() const { return dataDir_ + "/tls/ca.pem"; }

std::vector<RecordedRequest> SimProcess::records() const {
    std::vector<RecordedRequest> out;
    std::ifstream in(recordFile_);
    std::string line;
    while (std::getline(in, line)) {
        // Parsing runs without exceptions, so a line that is not complete JSON yields a non-object
        // and is skipped.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object()) continue;
        RecordedRequest r;
        r.time = j.value("time", 0.0);
        r.method = j.value("method", "");
        r.target = j.value("target", "");
        // Each header is a two-element array of name and value, which keeps order and repeats. A
        // missing "headers" key reads as null and adds none.
        for (const auto& h : j["headers"]) r.headers.emplace_back(h[0].get<std::string>(), h[1].get<std::string>());
        r.body = fromHex(j.value("bodyHex", ""));
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<RecordedRequest> SimProcess::recordsSince(size_t mark) const {
    std::vector<RecordedRequest> all = records();
    // mark is a count taken earlier: with mark 3 and five records, the last two are returned.
    if (mark >= all.size()) return {};
    return {all.begin() + long(mark), all.end()};
}

bool SimProcess::setFailure(const std::string& rule) {
    engine::net::HttpRequest r;
    r.method = "POST";
    r.url = url() + "sim/fail";
    r.bodyKind = engine::net::BodyKind::Raw;
    r.body = rule;
    r.timeoutSeconds = 10;
    auto t = engine::net::HttpClient::shared().start(r);
    while (!t->done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Only an answer with status 200 counts, so a refused rule and a lost connection both return
    // false.
    return t->response().arrived() && t->response().status == 200;
}

}  // namespace vyrtest
