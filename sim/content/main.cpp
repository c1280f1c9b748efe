// vyr-content-sim: the substitute content and danmu service on loopback.
//   vyr-content-sim [--port N] [--data-dir DIR] [--record FILE] [--fail ENDPOINT=KIND]...
//                   [--cert FILE --key FILE] [--stall-seconds S] [--ffmpeg PATH]
// Prints "vyr-content-sim ready port=N url=https://127.0.0.1:N/" once it listens.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "Catalogue.h"
#include "ContentService.h"
#include "MediaGenerator.h"
#include "RequestRecorder.h"
#include "SimServer.h"

namespace fs = std::filesystem;

namespace {

const char* kUsage =
    "usage: vyr-content-sim [options]\n"
    "  --port N              listen on 127.0.0.1:N (0, the default, picks a free port)\n"
    "  --data-dir DIR        media and certificates (default: the user's data folder)\n"
    "  --record FILE         append every request (method, path, headers, body) as JSON lines\n"
    "  --fail ENDPOINT=KIND  make an endpoint fail: 500 (or another status), stall, slow, malformed, code, redirect\n"
    "  --cert FILE --key FILE  server certificate (default: made by scripts/dev-ca in DIR/tls)\n"
    "  --stall-seconds S     how long a stalled request is held (default 15)\n"
    "  --ffmpeg PATH         the ffmpeg command (default: ffmpeg)\n"
    "  --version             print the version and exit\n"
    "It ends with the process that started it.\n";

// An empty XDG_DATA_HOME counts as unset. With HOME=/home/me the result is
// /home/me/.local/share/vyrspace/content-sim; without HOME the root is /tmp/.local/share.
std::string defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::string root = xdg && *xdg ? xdg : std::string(home ? home : "/tmp") + "/.local/share";
    return root + "/vyrspace/content-sim";
}

// Runs the certificate script with dir as its one argument and waits for it. True means the script
// exited with status 0.
bool runDevCa(const std::string& dir) {
    std::string script = VYR_DEV_CA_SCRIPT;
    pid_t pid = fork();
    if (pid == 0) {
        // Its only output is the CA path; keep stdout for the ready line.
        std::freopen("/dev/null", "w", stdout);
        // execl does not search PATH, so the script must be given as a path. It returns only on
        // failure, which the parent then sees as status 127.
        execl(script.c_str(), script.c_str(), dir.c_str(), static_cast<char*>(nullptr));
        // _exit leaves out the exit handlers and buffered output the child inherited from the
        // parent.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// Exits with 2 for a bad command line and 1 when setup fails. Certificates, media and the
// recording file are prepared before the port is opened, and the ready line comes last, so whoever
// waits for that line can connect at once.
int main(int argc, char** argv) {
    int port = 0;
    double stallSeconds = 15;
    std::string dataDir = defaultDataDir(), recordFile, cert, key, ffmpeg = "ffmpeg";
    std::vector<std::string> failures;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the following argument and moves i past it: for "--port 8080" at index 1 it
        // returns argv[2], and the loop goes on at 3. The next argument is taken even if it starts
        // with "--".
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "vyr-content-sim: %s needs a value\n%s", a.c_str(), kUsage);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--port") port = std::atoi(value().c_str());
        else if (a == "--data-dir") dataDir = value();
        else if (a == "--record") recordFile = value();
        else if (a == "--fail") failures.push_back(value());
        else if (a == "--cert") cert = value();
        else if (a == "--key") key = value();
        else if (a == "--stall-seconds") stallSeconds = std::atof(value().c_str());
        else if (a == "--ffmpeg") ffmpeg = value();
        else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--version") {
            std::printf("vyr-content-sim %s\n", VYR_VERSION);
            return 0;
        } else {
            std::fprintf(stderr, "vyr-content-sim: unknown argument %s\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    // The range must hold before the cast to uint16_t below, where 65536 would wrap to 0 and mean
    // a free port.
    if (port < 0 || port > 65535) {
        std::fprintf(stderr, "vyr-content-sim: bad port\n");
        return 2;
    }
    // Otherwise writing to a connection the client has closed could kill the whole service.
    // Ignored, the write returns an error and only that connection ends.
    std::signal(SIGPIPE, SIG_IGN);
    // A test or script that dies without stopping us must not leave us behind.
    const pid_t parent = getppid();
    // When the parent dies the system gives this process a new one, so getppid changes; the loop
    // notices within about 250 ms.
    std::thread([parent] {
        while (getppid() == parent) std::this_thread::sleep_for(std::chrono::milliseconds(250));
        // Ends at once without running destructors, which connection threads could still be
        // relying on. Recorded requests are flushed line by line, so none wait in a buffer.
        _exit(0);
    }).detach();

    std::error_code ec;
    fs::create_directories(dataDir, ec);
    // True when exactly one of the two was given.
    if (cert.empty() != key.empty()) {
        std::fprintf(stderr, "vyr-content-sim: --cert and --key go together\n");
        return 2;
    }
    if (cert.empty()) {
        std::string tls = dataDir + "/tls";
        cert = tls + "/server.pem";
        key = tls + "/server.key";
        // Runs the script when either file is missing, so later starts reuse the pair.
        if ((!fs::exists(cert) || !fs::exists(key)) && !runDevCa(tls)) {
            std::fprintf(stderr, "vyr-content-sim: could not create the development CA in %s\n", tls.c_str());
            return 1;
        }
    }

    // The catalogue, recorder and service are used by reference or pointer from the server's
    // threads, so they are declared ahead of it and live until main ends.
    sim::Catalogue catalogue;
    std::string error;
    sim::MediaGenerator media(ffmpeg, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    // Blocks until ffmpeg is done on a first start; later starts find the finished folder and
    // return at once.
    if (!media.Ensure(dataDir + "/media", catalogue.UserIds(), error)) {
        std::fprintf(stderr, "vyr-content-sim: media: %s\n", error.c_str());
        return 1;
    }

    sim::RequestRecorder recorder;
    if (!recordFile.empty() && !recorder.Open(recordFile)) {
        std::fprintf(stderr, "vyr-content-sim: cannot open %s for recording\n", recordFile.c_str());
        return 1;
    }
    // A null recorder stands for recording switched off.
    sim::ContentService service(catalogue, dataDir + "/media", recordFile.empty() ? nullptr : &recorder, stallSeconds);
    for (const std::string& f : failures) {
        if (!service.SetFailure(f, error)) {
            std::fprintf(stderr, "vyr-content-sim: --fail %s\n", error.c_str());
            return 2;
        }
    }

    sim::SimServerOptions options;
    options.port = uint16_t(port);
    options.certFile = cert;
    options.keyFile = key;
    // The handlers run on connection threads, several at a time, and capture main's locals by
    // reference. That holds because run does not return.
    options.onHttp = [&](const sim::SimRequest& r) { return service.Handle(r); };
    options.onSocketOpen = [&](const sim::SimRequest& r) { return service.OpenSocket(r); };
    options.onSocketMessage = [&](const sim::SimRequest& r, const std::string& m) {
        return service.SocketMessage(r, m);
    };
    sim::SimServer server(options);
    if (!server.listen(error)) {
        std::fprintf(stderr, "vyr-content-sim: %s\n", error.c_str());
        return 1;
    }
    // With --port 0 the number is known only after listen. It has to be set before run, because
    // port_ is a plain int that handler threads may read without a lock.
    service.SetPort(server.port());
    std::printf("vyr-content-sim ready port=%u url=https://127.0.0.1:%u/\n", server.port(), server.port());
    // Output to a pipe is buffered, and since run never returns the ready line could stay there
    // unseen.
    std::fflush(stdout);
    server.run();
}
