#include "i18n/LanguageData.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

std::string LanguageData::GetVyrLanguage() {
    // The culture readers come with the culture table; until then no device
    // language is known and the edition's default applies.
    return "";
}

RootDataLanguage LanguageData::GetDataLanguageInfo() {
    RootDataLanguage table;
    engine::Engine* e = engine::Engine::current();
    auto text = e ? e->resources().loadText("language") : std::nullopt;
    if (!text || !LumoraSpace::FromJson(*text, table))
        engine::Log::error("LanguageData==>language table resource missing or unreadable");
    return table;
}
