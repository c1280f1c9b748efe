/*
 * Runs a program as a child process and talks to it over a Unix socket, one JSON object per line.
 * A test usually makes a folder, starts the program with a socket path inside it, then connects;
 * the client retries, since the socket may not exist yet. Reads go through one buffer, so lines
 * that arrive together are handed out one by one. Waits are bounded by deadlines on the steady
 * clock, which changes to the system time cannot disturb.
 */
#include "DeviceTestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace vyrtest {

TempDir::TempDir() {
    // mkdtemp replaces the X characters in place, so the template must be a writable array and not
    // a literal.
    char tmpl[] = "/tmp/vyrdev-XXXXXX";
    path_ = mkdtemp(tmpl);
}

TempDir::~TempDir() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

ChannelClient::ChannelClient(const std::string& socketPath, double timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The address is zeroed and one byte is held back, so the path stays terminated.
    std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
    while (std::chrono::steady_clock::now() < deadline) {
        // Each attempt takes a new socket, because one whose connect failed cannot be portably
        // reused. SOCK_CLOEXEC keeps it out of programs started later.
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            fd_ = fd;
            return;
        }
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

ChannelClient::~ChannelClient() { close(); }

void ChannelClient::close() {
    if (fd_ >= 0) ::close(fd_);
    // Makes a second close harmless and lets later sends and reads return at once.
    fd_ = -1;
}

void ChannelClient::sendRaw(const std::string& bytes) {
    size_t sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return; otherwise SIGPIPE would end the test process.
        ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += size_t(n);
    }
}

std::string ChannelClient::readLine(double timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        // The buffer is searched before the deadline and the socket are checked, so lines already
        // received are still returned after a close. With "a\nb\nc" buffered, two calls return a
        // and b, and c waits for its line end.
        if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
            std::string line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (fd_ < 0 || left.count() <= 0) return "";
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, int(left.count())) <= 0) return "";
        char chunk[8192];
        ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) return "";
        buffer_.append(chunk, size_t(n));
    }
}

std::string ChannelClient::waitFor(const std::string& op, std::vector<std::string>* skipped, double timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        // Each read gets only the time left, so a stream of other lines cannot extend the total
        // wait.
        double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        std::string line = readLine(left);
        if (line.empty()) return "";
        // Parsing without exceptions: a line that is not JSON is no object and counts as skipped.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.value("op", "") == op) return line;
        if (skipped) skipped->push_back(line);
    }
    return "";
}

nlohmann::json ChannelClient::answer(double timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        std::string line = readLine(left);
        if (line.empty()) break;
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && (j.value("op", "") == "ack" || j.value("op", "") == "error")) return j;
    }
    return nullptr;
}

Program::Program(const std::vector<std::string>& args, const std::string& errPath) {
    std::vector<char*> argv;
    // The pointers borrow from args, which outlives the spawn call.
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // argv[0] is used as a path; PATH is not searched.
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
}

bool Program::running() {
    if (pid_ < 0) return false;
    int status = 0;
    // This call also reaps the child. The pid is then forgotten, as the system may give it to
    // another process.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

bool Program::waitExit(double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (running()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void Program::stop() {
    if (!running()) return;
    kill(pid_, SIGTERM);
    // Allows about two seconds (200 times 10 ms) for an orderly end before SIGKILL.
    for (int i = 0; i < 200 && running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (running()) kill(pid_, SIGKILL);
    // running() may have reaped the child already; waitpid with -1 would wait for any other child.
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool waitForText(const std::string& path, const std::string& text, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        // Reads the whole file each time, so text written before the call counts too.
        if (readFile(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace vyrtest
