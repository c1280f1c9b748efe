/*
 * Decides which culture name is in force and brings culture names into a standard shape.
 * CurrentCultureName looks at the thread's own culture, then the process default, then the locale
 * environment; SetDefaultCulture fills the first two and ResetCulture empties them.
 * GetSystemLanguage sends the result through Language_Coding, which lower-cases it to match the
 * table's keys. The default is shared between threads and needs cultureMutex, while the thread's
 * own value needs no lock.
 */
#include "i18n/LanguageCustom.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "app/LumoraHelper.h"
#include "engine/core/Log.h"
#include "i18n/CultureTable.h"
#include "engine/core/ProcessState.h"

namespace {
// Tests in one executable must each start from a fresh process's state.
[[maybe_unused]] const bool kLanguageCustomResets = engine::ProcessState::onReset("LanguageCustom", [] {
    LanguageCustom::ResetCulture();
});
}  // namespace

namespace CultureTable {

std::optional<std::string_view> Find(std::string_view key) {
    const auto& rows = Rows();
    // The binary search relies on rows sorted by key. It stops at the first key not less than the
    // one sought, so equality still has to be checked.
    auto it = std::lower_bound(rows.begin(), rows.end(), key,
                               [](const Row& r, std::string_view k) { return r.key < k; });
    if (it == rows.end() || it->key != key) return std::nullopt;
    return it->name;
}

}  // namespace CultureTable

namespace {

std::mutex cultureMutex;
std::optional<std::string> defaultCulture;  // guarded by cultureMutex
thread_local std::optional<std::string> threadCulture;

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast matters because std::tolower is undefined for negative values, which bytes of
    // non-ASCII text can be.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Empty text passes, so callers check the length as well.
bool allOf(std::string_view s, int (*pred)(int)) {
    return std::all_of(s.begin(), s.end(), [pred](char c) { return pred(static_cast<unsigned char>(c)) != 0; });
}

std::string environmentLocale() {
    // A variable that is set but empty counts as unset, and the next one is tried.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && *v) return v;
    return "";
}

}  // namespace

// The modifier is cut off before the codeset, since cutting at the dot first would lose it.
// "sr_RS.UTF-8@latin" gives modifier "latin" and "sr_RS", then "sr-RS", and finally "sr-Latn-RS".
std::string LanguageCustom::CultureNameFromLocale(std::string_view locale) {
    std::string_view modifier;
    if (auto at = locale.find('@'); at != std::string_view::npos) {
        modifier = locale.substr(at + 1);
        locale = locale.substr(0, at);
    }
    if (auto dot = locale.find('.'); dot != std::string_view::npos) locale = locale.substr(0, dot);
    if (locale.empty() || locale == "C" || locale == "POSIX") return "";
    std::string name(locale);
    std::replace(name.begin(), name.end(), '_', '-');
    std::string script;
    if (modifier == "latin") script = "Latn";
    else if (modifier == "cyrillic") script = "Cyrl";
    if (!script.empty()) {
        auto dash = name.find('-');
        // The script goes before the region, or at the end when there is none: "sr@latin" becomes
        // "sr-Latn". Modifiers other than the two above are dropped.
        name.insert(dash == std::string::npos ? name.size() : dash, "-" + script);
    }
    return name;
}

// Reads language, optional script and optional region in that order and fixes the case of each, so
// "ZH_hans_cn" becomes "zh-Hans-CN".
std::string LanguageCustom::CreateSpecificCulture(std::string_view name) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The bound includes the end of the name, so a trailing separator yields an empty part: "en-"
    // splits into "en" and "", which is rejected below.
    while (start <= name.size()) {
        size_t end = name.find_first_of("-_", start);
        if (end == std::string_view::npos) end = name.size();
        parts.emplace_back(name.substr(start, end - start));
        start = end + 1;
    }
    const std::string bad = "culture name is not supported: \"" + std::string(name) + "\"";
    if (parts.empty() || parts[0].size() < 2 || parts[0].size() > 3 || !allOf(parts[0], std::isalpha))
        throw std::invalid_argument(bad);
    std::string out = lower(parts[0]);
    size_t i = 1;
    // Without a four-letter script i stays put, and the same part is tried as a region.
    if (i < parts.size() && parts[i].size() == 4 && allOf(parts[i], std::isalpha)) {
        std::string s = lower(parts[i]);
        s[0] = char(std::toupper(static_cast<unsigned char>(s[0])));
        out += "-" + s;
        ++i;
    }
    if (i < parts.size()) {
        const std::string& r = parts[i];
        // A region is two letters, put in upper case, or three digits kept as they are, as in
        // "es-419".
        if (r.size() == 2 && allOf(r, std::isalpha)) {
            std::string up = r;
            for (char& c : up) c = char(std::toupper(static_cast<unsigned char>(c)));
            out += "-" + up;
        } else if (r.size() == 3 && allOf(r, std::isdigit)) {
            out += "-" + r;
        } else {
            throw std::invalid_argument(bad);
        }
        ++i;
    }
    // Parts left after the region, as in "en-US-x", make the name invalid.
    if (i != parts.size()) throw std::invalid_argument(bad);
    return out;
}

std::string LanguageCustom::CurrentCultureName() {
    if (threadCulture) return *threadCulture;
    {
        // The default is copied while the lock is held, and the lock is released before the
        // environment is read.
        std::lock_guard lock(cultureMutex);
        if (defaultCulture) return *defaultCulture;
    }
    return CultureNameFromLocale(environmentLocale());
}

void LanguageCustom::ResetCulture() {
    // Only the calling thread's own culture can be reached here; one set on another thread stays.
    threadCulture.reset();
    std::lock_guard lock(cultureMutex);
    defaultCulture.reset();
}

std::string LanguageCustom::GetSystemLanguage() { return Language_Coding(CurrentCultureName()); }

std::optional<std::string> LanguageCustom::GetAndroidLanguage() {
    try {
        return LumoraTool::LumoraHelper().GetLanguage();
    } catch (const std::exception& e) {
        engine::Log::error(std::string("LanguageCustom.GetAndroidLanguage==>") + e.what());
        return "";
    }
}

// The lookup affects only the log: an unknown name is returned in lower case just like a known
// one.
std::string LanguageCustom::Language_Coding(const std::string& CurrentCulture) {
    std::string s = lower(CurrentCulture);
    if (auto name = CultureTable::Find(s)) engine::Log::warning(*name);
    else engine::Log::warning("未找到语言:" + CurrentCulture);
    return s;
}

// The first two steps log and rethrow, so a failure there leaves the calling thread's culture
// unchanged. A failure in the last step is only logged, with the default already in place.
void LanguageCustom::SetDefaultCulture(const std::string&) {
    std::string culture;
    try {
        culture = CreateSpecificCulture("en-US");
    } catch (const std::exception& e) {
        engine::Log::error(std::string("CreateSpecificCulture===修改语言文化错误====") + e.what());
        throw;
    }
    try {
        std::lock_guard lock(cultureMutex);
        defaultCulture = culture;
    } catch (const std::exception& e) {
        engine::Log::error(std::string("DefaultThreadCurrentCulture===修改语言文化错误====") + e.what());
        throw;
    }
    try {
        threadCulture = culture;
    } catch (const std::exception& e) {
        engine::Log::error(std::string("CurrentCulture===修改语言文化错误====") + e.what());
    }
}
