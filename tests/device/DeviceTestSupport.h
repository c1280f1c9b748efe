#pragma once
// A temporary folder and a line-based client of the device's channel.
#include <sys/types.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vyrtest {

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

class ChannelClient {
public:
    // Retries until the socket accepts or the timeout passes.
    explicit ChannelClient(const std::string& socketPath, double timeoutSeconds = 10.0);
    ~ChannelClient();
    bool connected() const { return fd_ >= 0; }
    void sendRaw(const std::string& bytes);
    void send(const nlohmann::json& request) { sendRaw(request.dump() + "\n"); }
    // The next line, or "" on timeout or close.
    std::string readLine(double timeoutSeconds = 10.0);
    // Lines until one with this "op" (returned); "" on timeout.
    std::string waitFor(const std::string& op, std::vector<std::string>* skipped = nullptr,
                        double timeoutSeconds = 10.0);
    // The next "ack" or "error" answer, skipping report lines.
    nlohmann::json answer(double timeoutSeconds = 10.0);
    void close();

private:
    int fd_ = -1;
    std::string buffer_;
};

// A program run with its standard error in a file; stopped when the object goes.
class Program {
public:
    Program(const std::vector<std::string>& args, const std::string& errPath);
    ~Program() { stop(); }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    bool running();
    // Waits up to seconds for the program to end on its own; false if it did not.
    bool waitExit(double seconds);
    void stop();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

std::string readFile(const std::string& path);
bool waitForText(const std::string& path, const std::string& text, double seconds = 10.0);

}  // namespace vyrtest
