#pragma once
// Appends every request the service receives to a file, one JSON object per
// line: arrival time (Unix seconds), method, target, headers in order, and the body (as text and as hex,
// so that tests can compare the exact bytes).
#include <cstdio>
#include <mutex>
#include <string>

#include "SimHttp.h"

namespace sim {

class RequestRecorder {
public:
    // False when the file cannot be opened for appending.
    bool Open(const std::string& path);
    ~RequestRecorder();
    void Record(const SimRequest& request);

private:
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
};

}  // namespace sim
