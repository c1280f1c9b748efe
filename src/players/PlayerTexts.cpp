/*
 * Looks up a text by id in the language object of VyrSpaceConfig; a missing config, language
 * object or entry is logged as an error and gives an empty string.
 */
#include "players/PlayerTexts.h"

#include "app/VyrSpaceConfig.h"
#include "engine/core/Log.h"
#include "i18n/VyrSpaceLanguage.h"

namespace PlayerTexts {

std::string Get(int id) {
    VyrSpaceConfig* config = VyrSpaceConfig::instance();
    VyrSpaceLanguage* language = config ? config->m_Language.get() : nullptr;
    std::optional<std::string> text = language ? language->GetLanguageInfoById(id) : std::nullopt;
    if (!text) {
        engine::Log::error("PlayerTexts==>no text for language ID " + std::to_string(id));
        return "";
    }
    return *text;
}

}  // namespace PlayerTexts
