// vyr-device: drives the simulated device from a shell.
//   vyr-device SOCKET app-ready
//   vyr-device SOCKET key NAME|CODE            (BACK, HOME, UP, ..., CUSTOM)
//   vyr-device SOCKET custom NAME [JSON]       (next, like, danmu, ...)
//   vyr-device SOCKET head-lock -1|0|1
//   vyr-device SOCKET touch INDEX SX SY EX EY [actor]
//   vyr-device SOCKET ar-touch X Y ACTION
//   vyr-device SOCKET logout
//   vyr-device SOCKET send JSON                (one raw request line)
//   vyr-device SOCKET watch                    (print every line until closed)
// A request prints the device's answer and exits 0 on "ack", 1 on "error".
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

const char* kUsage =
    "usage: vyr-device SOCKET app-ready | key NAME|CODE | custom NAME [JSON] | head-lock -1|0|1\n"
    "                  | touch INDEX SX SY EX EY [actor] | ar-touch X Y ACTION | logout\n"
    "                  | send JSON | watch\n"
    "       vyr-device --help | --version\n"
    "Drives a vyrspace started with --device-sim SOCKET (docs/device-channel.md).\n";

// Status 2 means the arguments were wrong, apart from 1 for a failed connection, a failed send or
// an "error" answer.
int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// Returns a connected stream socket that the caller closes, or -1.
int connectTo(const std::string& path) {
    sockaddr_un addr{};
    // The path needs room for its terminating zero. A longer one is refused, since a truncated
    // path would name a different socket.
    if (path.size() >= sizeof addr.sun_path) return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Accepts the text only when strtod consumed all of it: "0.5" passes, "12x" stops at the x and
// fails, and the empty string fails on its first character.
bool number(const char* s, double& out) {
    char* end = nullptr;
    out = std::strtod(s, &end);
    return *s && !*end;
}

// The same whole-string rule for base 10, so "010" is 10 and "1.5" is refused at the point.
bool integer(const char* s, long& out) {
    char* end = nullptr;
    out = std::strtol(s, &end, 10);
    return *s && !*end;
}

// Builds the request; false on bad arguments.
bool request(const std::vector<std::string>& a, nlohmann::ordered_json& j, std::string& raw) {
    // Names match in exact upper case; "back" is not found here and then fails as a number too.
    static const std::map<std::string, int> keys = {{"NONE", 0},
                                                    {"BACK", 1},
                                                    {"UP", 2},
                                                    {"DOWN", 3},
                                                    {"LEFT", 4},
                                                    {"RIGHT", 5},
                                                    {"HOME", 6},
                                                    {"ENTER", 7},
                                                    {"CENTER", 8},
                                                    {"LOCK_HEAD_TRACKER", 9},
                                                    {"UN_LOCK_HEAD_TRACKER", 10},
                                                    {"CUSTOM", 100}};
    const std::string& cmd = a[0];
    long l = 0;
    double d[5];
    if (cmd == "app-ready" && a.size() == 1) j["op"] = "app_ready";
    else if (cmd == "logout" && a.size() == 1) j["op"] = "logout";
    else if (cmd == "key" && a.size() == 2) {
        j["op"] = "key";
        // A name wins over a number: BACK gives 1, while 42 is not in the table and is sent as 42
        // without a check against it.
        if (auto it = keys.find(a[1]); it != keys.end()) j["index"] = it->second;
        else if (integer(a[1].c_str(), l)) j["index"] = l;
        else return false;
        j["customValue"] = "";
        j["json"] = "";
    } else if (cmd == "custom" && (a.size() == 2 || a.size() == 3)) {
        j["op"] = "key";
        // A custom command is a key request with the index CUSTOM has in the table. Its JSON
        // argument travels as a string and is not parsed here, so malformed JSON is still sent.
        j["index"] = 100;
        j["customValue"] = a[1];
        j["json"] = a.size() == 3 ? a[2] : "";
    } else if (cmd == "head-lock" && a.size() == 2 && integer(a[1].c_str(), l)) {
        j["op"] = "head_lock";
        j["value"] = l;
    } else if (cmd == "touch" && (a.size() == 6 || a.size() == 7) && integer(a[1].c_str(), l)) {
        // Words 2 to 5 fill d[0] to d[3]: "touch 0 10 20 30 40" gives start (10, 20) and end (30,
        // 40). One bad number rejects the whole request.
        for (int i = 0; i < 4; ++i)
            if (!number(a[2 + i].c_str(), d[i])) return false;
        j["op"] = "touch";
        // Only the exact word "actor" sets this; another seventh word is accepted and gives false.
        j["actor"] = a.size() == 7 && a[6] == "actor";
        j["index"] = l;
        j["startX"] = d[0];
        j["startY"] = d[1];
        j["endX"] = d[2];
        j["endY"] = d[3];
    } else if (cmd == "ar-touch" && a.size() == 4 && number(a[1].c_str(), d[0]) && number(a[2].c_str(), d[1]) &&
               integer(a[3].c_str(), l)) {
        j["op"] = "ar_touch";
        j["x"] = d[0];
        j["y"] = d[1];
        j["action"] = l;
    } else if (cmd == "send" && a.size() == 2) {
        // The line goes out as typed; j stays unused.
        raw = a[1];
    } else {
        return false;
    }
    return true;
}

int run(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("vyr-device %s\n", VYR_VERSION);
        return 0;
    }
    // At least a socket and a command are needed, which also guarantees that request() can read
    // a[0].
    if (argc < 3) return usage();
    std::string path = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    // "watch" followed by more words is not a watch; it goes to request(), which rejects it.
    bool watch = args[0] == "watch" && args.size() == 1;
    nlohmann::ordered_json j;
    std::string raw;
    // Arguments are checked before connecting, so a mistyped command never reaches the device.
    if (!watch && !request(args, j, raw)) return usage();

    int fd = connectTo(path);
    if (fd < 0) {
        std::fprintf(stderr, "vyr-device: cannot connect to %s: %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    // A watcher sends nothing and only listens.
    if (!watch) {
        // Replaces bytes that are not UTF-8 instead of throwing out of main.
        const auto replace = nlohmann::json::error_handler_t::replace;
        // Indent -1 keeps the dump on one line and newlines inside strings are escaped, so the
        // added newline is the only one and ends the request.
        std::string line = (raw.empty() ? j.dump(-1, ' ', false, replace) : raw) + "\n";
        // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE that would kill
        // the tool. A partial send counts as failure.
        if (send(fd, line.data(), line.size(), MSG_NOSIGNAL) != ssize_t(line.size())) {
            std::fprintf(stderr, "vyr-device: send failed\n");
            return 1;
        }
    }
    std::string buffer;
    char chunk[4096];
    // A stream keeps no line boundaries: one recv may bring half a line or several. The buffer
    // holds the unfinished tail until its newline arrives.
    for (;;) {
        ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        // Zero is a closed channel and a negative value an error; both end the loop, and an
        // unfinished line is dropped.
        if (n <= 0) break;
        buffer.append(chunk, size_t(n));
        for (size_t nl; (nl = buffer.find('\n')) != std::string::npos;) {
            std::string line = buffer.substr(0, nl);
            buffer.erase(0, nl + 1);
            if (watch) {
                std::printf("%s\n", line.c_str());
                // Output to a pipe is block-buffered, so without the flush a reader would see
                // lines late.
                std::fflush(stdout);
                continue;
            }
            // The device replays its recent report lines first; the answer
            // is the first ack or error.
            auto reply = nlohmann::json::parse(line, nullptr, false);
            // With exceptions off, text that is not JSON parses to a discarded value, which is no
            // object, so such lines are skipped like reports.
            if (!reply.is_object() || !reply.contains("op")) continue;
            if (reply["op"] == "ack" || reply["op"] == "error") {
                std::printf("%s\n", line.c_str());
                close(fd);
                return reply["op"] == "ack" ? 0 : 1;
            }
        }
    }
    close(fd);
    // For a watcher the closed channel is the normal end; for a request it means no answer came.
    if (watch) return 0;
    std::fprintf(stderr, "vyr-device: the device closed the channel without answering\n");
    return 1;
}

}  // namespace

// A failure ends the tool with a line and status 1, not an abort.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vyr-device: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "vyr-device: unknown failure\n");
    }
    return 1;
}
