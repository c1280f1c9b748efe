/*
 * Picks the text for an id, preferring the loaded language table over the built-in wording, and
 * fills numbered placeholders in such texts.
 */
#include "i18n/LanguageText.h"

#include "app/VyrSpaceConfig.h"
#include "i18n/VyrSpaceLanguage.h"

std::string CurrentLanguageText(int id, const std::string& builtIn) {
    // A missing config, language, entry or an empty text all fall back to builtIn.
    if (VyrSpaceConfig::hasInstance())
        if (VyrSpaceLanguage* language = VyrSpaceConfig::instance()->m_Language.get())
            if (auto text = language->GetLanguageInfoById(id); text && !text->empty()) return *text;
    return builtIn;
}

std::string FillPlaceholders(const std::string& text, const std::vector<std::string>& values) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const size_t close = text[i] == '{' ? text.find('}', i) : std::string::npos;
        // Allows one or two characters between the braces: "{12}" gives 3, "{}" fails. With the
        // digit check this keeps std::stoul from throwing.
        if (close != std::string::npos && close > i + 1 && close - i <= 3) {
            const std::string digits = text.substr(i + 1, close - i - 1);
            if (digits.find_first_not_of("0123456789") == std::string::npos) {
                const size_t n = std::stoul(digits);
                // A number without a value stays in the text as written. Inserted values are not
                // scanned again.
                if (n < values.size()) {
                    out += values[n];
                    i = close + 1;
                    continue;
                }
            }
        }
        out += text[i++];
    }
    return out;
}

std::string FillPlaceholder(const std::string& text, const std::string& value) {
    return FillPlaceholders(text, {value});
}
