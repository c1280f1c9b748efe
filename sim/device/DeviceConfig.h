#pragma once
// The values the simulated device hands out. Absent texts are Java nulls.
#include <map>
#include <optional>
#include <string>

namespace vyrsim {

struct DeviceConfig {
    std::string token;
    std::string startData;
    std::optional<std::string> appType;
    std::optional<std::string> host;
    std::optional<std::string> language;
    bool autoplay = false;

    // From the --device-* options (keys without the prefix). False with a
    // message on a bad value.
    static bool FromOptions(const std::map<std::string, std::string>& options, DeviceConfig& out, std::string& error);
};

}  // namespace vyrsim
