/*
 * Looks texts up by ID with the caller's fallback, and reads the language code through the config
 * instance, giving an empty string where the config or its language component is missing.
 */
#include "local/LocalTexts.h"

#include "app/VyrSpaceConfig.h"
#include "i18n/LanguageText.h"
#include "i18n/VyrSpaceLanguage.h"

namespace LocalTexts {

namespace {
VyrSpaceLanguage* Language() {
    // instance() is called only once hasInstance() has confirmed there is one.
    VyrSpaceConfig* config = VyrSpaceConfig::hasInstance() ? VyrSpaceConfig::instance() : nullptr;
    return config ? config->m_Language.get() : nullptr;
}
}  // namespace

std::string Get(int id, const std::string& fallback) { return CurrentLanguageText(id, fallback); }

std::string Format(int id, const std::string& fallback, const std::string& value) {
    return FillPlaceholder(Get(id, fallback), value);
}

std::string LanguageType() {
    VyrSpaceLanguage* language = Language();
    return language ? language->m_languageType : std::string();
}

}  // namespace LocalTexts
