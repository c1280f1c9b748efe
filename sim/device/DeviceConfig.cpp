/*
 * Turns the --device-* options into a DeviceConfig, stopping at the first unknown key or bad
 * value; an option that is not given keeps the struct's default.
 */
#include "sim/device/DeviceConfig.h"

namespace vyrsim {

bool DeviceConfig::FromOptions(const std::map<std::string, std::string>& options, DeviceConfig& out,
                               std::string& error) {
    DeviceConfig c;
    for (const auto& [key, value] : options) {
        if (key == "token") c.token = value;
        else if (key == "start-data") c.startData = value;
        else if (key == "app-type") c.appType = value;
        else if (key == "host") c.host = value;
        else if (key == "language") c.language = value;
        else if (key == "autoplay") {
            // Matched exactly, so "TRUE" and "1" are errors.
            if (value == "true") c.autoplay = true;
            else if (value == "false") c.autoplay = false;
            else {
                error = "--device-autoplay must be true or false, got \"" + value + "\"";
                return false;
            }
        } else {
            error = "unknown device option \"--device-" + key + "\"";
            return false;
        }
    }
    // Assigned only after every option has passed, so a failure leaves the caller's config
    // untouched.
    out = std::move(c);
    return true;
}

}  // namespace vyrsim
