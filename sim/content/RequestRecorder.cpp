/*
 * Turns each request into one JSON line and appends it to a file opened earlier. Without an open
 * file, Record does nothing.
 */
#include "RequestRecorder.h"

#include <chrono>
#include <nlohmann/json.hpp>

namespace sim {

bool RequestRecorder::Open(const std::string& path) {
    file_ = std::fopen(path.c_str(), "a");
    return file_ != nullptr;
}

RequestRecorder::~RequestRecorder() {
    if (file_) std::fclose(file_);
}

void RequestRecorder::Record(const SimRequest& request) {
    if (!file_) return;
    // Two digits per byte, high half first: byte 0x4f becomes "4f".
    static const char* digits = "0123456789abcdef";
    std::string hex;
    hex.reserve(request.body.size() * 2);
    for (unsigned char c : request.body) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    nlohmann::ordered_json j;
    j["time"] = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    j["method"] = request.method;
    j["target"] = request.target;
    j["headers"] = nlohmann::ordered_json::array();
    for (const auto& [name, value] : request.headers) j["headers"].push_back({name, value});
    j["body"] = request.body;
    j["bodyHex"] = hex;
    // A body that is not valid UTF-8 would make dump throw; replacement characters go into the
    // text, and bodyHex keeps the exact bytes.
    std::string line = j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    // Only the write and flush are locked, which keeps lines from different connection threads
    // whole.
    std::lock_guard lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);  // tests read it while the service runs
}

}  // namespace sim
