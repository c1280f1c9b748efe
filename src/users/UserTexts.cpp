/*
 * Fetches user-page texts through CurrentLanguageText, with the caller's built-in text as the
 * fallback.
 */
#include "users/UserTexts.h"

#include "i18n/LanguageText.h"

namespace UserTexts {

std::string Get(int id, const std::string& builtIn) { return CurrentLanguageText(id, builtIn); }

}  // namespace UserTexts
