// The "language" table resource: decoded, indexed and looked up as the
// language component does at start.
#include "fuzz/RoundTrip.h"
#include "i18n/VyrSpaceLanguage.h"

namespace {
// The component's table work runs without an engine.
struct Table : VyrSpaceLanguage {};
}  // namespace

VYR_FUZZ_TARGET(language_table) {
    vyrfuzz::QuietLog();
    const std::string_view text = vyrfuzz::Text(data, size);
    if (!vyrfuzz::CheckRecord<RootDataLanguage>(text)) return 0;
    Table table;
    VYR_FUZZ_CHECK(LumoraSpace::FromJson(text, table.m_languageInfo), "the table read once but not twice");
    table.InitDicLanguageInfo();
    VYR_FUZZ_CHECK(table.DicLanguageInfoById.size() == 8, "the index lacks a language");
    for (const char* type : {"zh", "en", "ms", "id", "vi", "es", "ru", "ko", "zh-tw", "pt-br", ""}) {
        table.m_languageType = type;
        for (const DataLanguage& row : table.m_languageInfo.language)
            VYR_FUZZ_CHECK(table.GetLanguageInfoById(row.ID).has_value(), "a row's ID is not found");
    }
    return 0;
}
