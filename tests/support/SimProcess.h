#pragma once
// The substitute content service as a child process for one test binary: a
// free port, a shared data folder under the build tree (media and the
// development CA are made once), and a request record of its own.
#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vyrtest {

// The development sign-in token the substitute service accepts.
constexpr const char* kDevToken = "3f6c2a1e-8b4d-4c7a-9e2f-5d1b7a0c4e93";

struct RecordedRequest {
    double time = 0;
    std::string method, target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;  // exact bytes

    bool hasHeader(const std::string& name) const;
    std::string header(const std::string& name) const;  // "" when absent
};

class SimProcess {
public:
    explicit SimProcess(std::vector<std::string> extraArgs = {});
    ~SimProcess();

    bool running() const { return pid_ > 0 && port_ > 0; }
    int port() const { return port_; }
    const std::string& error() const { return error_; }
    // "https://127.0.0.1:PORT/"
    std::string url() const;
    std::string caFile() const;
    std::string dataDir() const { return dataDir_; }

    std::vector<RecordedRequest> records() const;
    size_t recordCount() const { return records().size(); }
    std::vector<RecordedRequest> recordsSince(size_t mark) const;

    // ENDPOINT=KIND through the control address; "ENDPOINT=none" clears.
    bool setFailure(const std::string& rule);

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string dataDir_, recordFile_, error_;
};


}  // namespace vyrtest
