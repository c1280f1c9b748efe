#pragma once
// The device's language for the language table, and the culture names the
// application knows. Three sources: the process culture (the desktop program),
// the Android-side tool, and a fixed default culture that can be imposed.
//
// On the desktop the process culture comes from the locale environment
// (LC_ALL, then LC_MESSAGES, then LANG): "zh_CN.UTF-8" is the culture
// "zh-CN"; "C", "POSIX" or nothing is the invariant culture "".
#include <optional>
#include <string>
#include <string_view>

class LanguageCustom {
public:
    static std::string GetSystemLanguage();
    // The tool's answer; null off Android, "" when the call fails.
    static std::optional<std::string> GetAndroidLanguage();
    // The name in lower case; logs the language's Chinese name, or that it is unknown.
    static std::string Language_Coding(const std::string& CurrentCulture);
    // Imposes "en-US" on new threads and on the calling thread (the argument is
    // not used).
    static void SetDefaultCulture(const std::string& SpecificCultureName);

    // The calling thread's culture name, e.g. "zh-CN".
    static std::string CurrentCultureName();
    // A culture name from a POSIX locale name ("sr_RS@latin" -> "sr-Latn-RS").
    static std::string CultureNameFromLocale(std::string_view locale);
    // Canonical form of a specific culture name; throws std::invalid_argument
    // for one that is not well formed.
    static std::string CreateSpecificCulture(std::string_view name);
    // Forgets an imposed culture, so the environment applies again.
    static void ResetCulture();
};
