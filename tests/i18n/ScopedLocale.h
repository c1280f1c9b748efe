#pragma once
// Sets the locale environment for one test and puts the old one back.
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vyrtest {

class ScopedLocale {
public:
    // Each pair is (variable, value); a null value unsets the variable.
    explicit ScopedLocale(std::initializer_list<std::pair<const char*, const char*>> vars) {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* old = std::getenv(name);
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            ::unsetenv(name);
        }
        for (auto& [name, value] : vars)
            if (value) ::setenv(name, value, 1);
    }
    ~ScopedLocale() {
        for (auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace vyrtest
