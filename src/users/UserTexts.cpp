#include "users/UserTexts.h"

#include "app/VyrSpaceConfig.h"
#include "i18n/VyrSpaceLanguage.h"

namespace UserTexts {

std::string Get(int id, const std::string& builtIn) {
    // Only read the configuration: a label must not create it.
    if (VyrSpaceConfig::hasInstance())
        if (VyrSpaceLanguage* language = VyrSpaceConfig::instance()->m_Language.get())
            if (auto text = language->GetLanguageInfoById(id); text && !text->empty()) return *text;
    return builtIn;
}

}  // namespace UserTexts
