#include "i18n/LanguageText.h"

#include "app/VyrSpaceConfig.h"
#include "i18n/VyrSpaceLanguage.h"

std::string CurrentLanguageText(int id, const std::string& builtIn) {
    if (VyrSpaceConfig::hasInstance())
        if (VyrSpaceLanguage* language = VyrSpaceConfig::instance()->m_Language.get())
            if (auto text = language->GetLanguageInfoById(id); text && !text->empty()) return *text;
    return builtIn;
}

std::string FillPlaceholder(std::string text, const std::string& value) {
    if (size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, value);
    return text;
}
