/*
 * Installs two hooks during static initialisation: one finds words for VyrSpaceData, the other
 * adds this component to the configuration's object. On creation the component settles its
 * language code, decodes the table and turns the rows into one map of ID to text per code. Lookups
 * then pick the map through ColumnFor.
 */
#include "i18n/VyrSpaceLanguage.h"

#include "app/VyrSpaceConfig.h"
#include "content/VyrSpaceData.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "i18n/LanguageData.h"

namespace {
// Upload times read their unit from the configuration's language component.
[[maybe_unused]] const bool kWord = (
    VyrSpaceData::LanguageWord() =
        [](int wordId) {
            // hasInstance is asked first, so a lookup does not create the configuration. Without a
            // configuration, a component or a text the word is empty.
            VyrSpaceConfig* config = VyrSpaceConfig::hasInstance() ? VyrSpaceConfig::instance() : nullptr;
            VyrSpaceLanguage* lang = config ? config->m_Language.get() : nullptr;
            return lang ? lang->GetLanguageInfoById(wordId).value_or("") : std::string();
        },
    true);

// The configuration adds this component when it initialises.
[[maybe_unused]] const bool kComponent = (
    VyrSpaceConfig::LanguageComponent() =
        [](engine::SceneObject& o) { return engine::Ref<VyrSpaceLanguage>(o.addComponent<VyrSpaceLanguage>()); },
    true);
}  // namespace

const std::string& DataLanguage::column(const std::string& code) const {
    if (code == "zh") return zh;
    if (code == "en") return en;
    if (code == "ms") return ms;
    if (code == "id") return id;
    if (code == "vi") return vi;
    if (code == "es") return es;
    if (code == "ru") return ru;
    // Reached for "ko" and for any code not listed above; InitDicLanguageInfo passes only entries
    // of kCodes.
    return ko;
}

void VyrSpaceLanguage::onCreate() {
    m_languageType = LanguageData::GetVyrLanguage();
    if (m_languageType.empty()) {
        VyrSpaceConfig* config = VyrSpaceConfig::instance();
        bool china = config && config->m_VyrServerType == VyrServerType::china;
        m_languageType = china ? "zh" : "en";
    } else if (m_languageType == "in") {
        m_languageType = "id";  // legacy code for Indonesian
    }
    engine::Log::info("VyrSpaceLanguage==>Lumora视频语言：" + m_languageType);
    m_languageInfo = LanguageData::GetDataLanguageInfo();
    InitDicLanguageInfo();
}

void VyrSpaceLanguage::InitDicLanguageInfo() {
    DicLanguageInfoById.clear();
    for (const char* code : kCodes) {
        auto& map = DicLanguageInfoById[code];
        // When an ID is repeated the last row wins. An empty column is stored as an empty text, so
        // a lookup returns that and not nullopt.
        for (const auto& row : m_languageInfo.language) map[row.ID] = row.column(code);
    }
}

std::string VyrSpaceLanguage::ColumnFor(const std::string& languageType) {
    // Only the start of the string is compared: "en-US" reads "en", while "fr" matches nothing and
    // falls back to "en". "in" would match nothing either, which is why onCreate turns it into
    // "id".
    for (const char* code : kCodes)
        if (languageType.rfind(code, 0) == 0) return code;
    return "en";
}

std::optional<std::string> VyrSpaceLanguage::GetLanguageInfoById(int id) const {
    auto col = DicLanguageInfoById.find(ColumnFor(m_languageType));
    if (col == DicLanguageInfoById.end()) return std::nullopt;
    auto it = col->second.find(id);
    if (it == col->second.end()) return std::nullopt;
    return it->second;
}
