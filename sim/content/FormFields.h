#pragma once
// The fields of a request body: URL-encoded form, multipart form or a JSON
// object, whichever its Content-Type says. Later duplicates win.
#include <map>
#include <optional>
#include <string>

#include "SimHttp.h"

namespace sim {

class FormFields {
public:
    static FormFields parse(const SimRequest& request);

    std::optional<std::string> get(const std::string& key) const;
    std::string text(const std::string& key) const { return get(key).value_or(""); }
    // Plain decimal; fallback when absent or not a number.
    int integer(const std::string& key, int fallback) const;
    // "True"/"true" as sent by the client; fallback otherwise.
    std::optional<bool> boolean(const std::string& key) const;
    bool valid() const { return valid_; }

    static std::string urlDecode(const std::string& text);

private:
    std::map<std::string, std::string> values_;
    bool valid_ = true;
};

}  // namespace sim
