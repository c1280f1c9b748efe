/*
 * Fetches the language code from the source that fits the platform, and loads the language table
 * through the current engine's resources.
 */
#include "i18n/LanguageData.h"

#include <cctype>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "i18n/LanguageCustom.h"

std::string LanguageData::GetVyrLanguage() {
    std::optional<std::string> language;
    // The desktop program reads its own process culture; on the device the
    // Android-side tool knows the system language.
    if (!engine::Platform::isAndroid()) {
        language = LanguageCustom::GetSystemLanguage();
        engine::Log::info("系统语言：" + *language);
    } else {
        language = LanguageCustom::GetAndroidLanguage();
        engine::Log::info("VyrApp语言：" + language.value_or(""));
    }
    // A null answer becomes "", and lower-casing here gives both platforms' codes the same form.
    std::string out = language.value_or("");
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

RootDataLanguage LanguageData::GetDataLanguageInfo() {
    RootDataLanguage table;
    engine::Engine* e = engine::Engine::current();
    // A missing engine, a missing resource and unreadable JSON share one log line. The table is
    // returned even then, so callers see no error.
    auto text = e ? e->resources().loadText("language") : std::nullopt;
    if (!text || !LumoraSpace::FromJson(*text, table))
        engine::Log::error("LanguageData==>language table resource missing or unreadable");
    return table;
}
