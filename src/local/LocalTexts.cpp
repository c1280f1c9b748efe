#include "local/LocalTexts.h"

#include "app/VyrSpaceConfig.h"
#include "i18n/VyrSpaceLanguage.h"

namespace LocalTexts {

namespace {
VyrSpaceLanguage* Language() {
    VyrSpaceConfig* config = VyrSpaceConfig::hasInstance() ? VyrSpaceConfig::instance() : nullptr;
    return config ? config->m_Language.get() : nullptr;
}
}  // namespace

std::string Get(int id, const std::string& fallback) {
    VyrSpaceLanguage* language = Language();
    std::optional<std::string> text = language ? language->GetLanguageInfoById(id) : std::nullopt;
    return text && !text->empty() ? *text : fallback;
}

std::string Format(int id, const std::string& fallback, const std::string& value) {
    std::string text = Get(id, fallback);
    if (size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, value);
    return text;
}

std::string LanguageType() {
    VyrSpaceLanguage* language = Language();
    return language ? language->m_languageType : std::string();
}

}  // namespace LocalTexts
