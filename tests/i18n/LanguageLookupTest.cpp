// Building the lookup from a table and reading texts by ID: missing IDs,
// missing columns, repeated IDs; and the shipped table's completeness.
#include <gtest/gtest.h>

#include <set>

#include "content/JsonRecord.h"
#include "i18n/LanguageData.h"
#include "i18n/VyrSpaceLanguage.h"
#include "ScopedLocale.h"
#include "support/EngineFixture.h"

namespace {

class LanguageLookup : public vyrtest::EngineTest {
protected:
    // Members are built before the test body runs, so the locale is fixed before make() adds the
    // component.
    vyrtest::ScopedLocale locale{{{"LC_ALL", "en_US.UTF-8"}}};

    // The table must be registered before the component is added, because adding it loads the
    // table and builds the lookup; the tests run no frame in between.
    VyrSpaceLanguage* make(const char* table) {
        engine.resources().registerText("language", table);
        return engine.createObject("Language")->addComponent<VyrSpaceLanguage>();
    }
};

// Row 2 has a single column, ID 3 appears twice and the last row carries an unknown key.
const char* kTable = R"({"language":[
  {"ID":1,"zh":"首页","en":"Home","ms":"Utama","id":"Beranda","vi":"Trang chủ","es":"Inicio","ru":"Главная","ko":"홈"},
  {"ID":2,"zh":"只有中文"},
  {"ID":3,"zh":"旧","en":"old"},
  {"ID":3,"zh":"新","en":"new","extra":"ignored"}
]})";

TEST_F(LanguageLookup, TextsByIdAndLanguage) {
    VyrSpaceLanguage* lang = make(kTable);
    ASSERT_TRUE(lang);
    struct Case {
        const char* type;
        int id;
        std::optional<std::string> text;
    };
    // Regional types use their language's column, so zh-hk reads zh; fr-fr and in-id have none and
    // read English. An empty text means the row exists without that column, as for en and ID 2,
    // while nullopt means there is no such ID.
    const Case cases[] = {
        {"zh", 1, "首页"},        {"zh-hk", 1, "首页"},      {"en", 1, "Home"},      {"ms-my", 1, "Utama"},
        {"id", 1, "Beranda"},     {"vi-vn", 1, "Trang chủ"}, {"es-mx", 1, "Inicio"}, {"ru", 1, "Главная"},
        {"ko-kr", 1, "홈"},       {"fr-fr", 1, "Home"},      {"in-id", 1, "Home"},   {"en", 2, ""},
        {"zh", 2, "只有中文"},  // a row without the column: empty text
        {"en", 3, "new"},       // a repeated ID: the later row wins
        {"en", 99, std::nullopt}, {"zh", -1, std::nullopt},
    };
    for (const Case& c : cases) {
        // The type is read at each lookup, so changing it needs no rebuild.
        lang->m_languageType = c.type;
        EXPECT_EQ(lang->GetLanguageInfoById(c.id), c.text) << c.type << " " << c.id;
    }
    for (const char* code : VyrSpaceLanguage::kCodes) {
        // Checked first and fatally, since operator[] below would insert an empty entry for a
        // missing code.
        ASSERT_EQ(lang->DicLanguageInfoById.count(code), 1u) << code;
        // Four rows with ID 3 repeated leave three entries. Row 2 counts in each language, even
        // where its text is empty.
        EXPECT_EQ(lang->DicLanguageInfoById[code].size(), 3u) << code;
    }
}

TEST_F(LanguageLookup, RebuildReplacesTheOldLookup) {
    VyrSpaceLanguage* lang = make(kTable);
    lang->m_languageInfo.language = {DataLanguage{.ID = 7, .zh = "七", .en = "seven"}};
    // Changing m_languageInfo alone does not alter the lookup; this call rebuilds it. ID 1
    // disappearing below shows that old entries are dropped, not merged.
    lang->InitDicLanguageInfo();
    lang->m_languageType = "en";
    EXPECT_EQ(lang->GetLanguageInfoById(7), "seven");
    EXPECT_EQ(lang->GetLanguageInfoById(1), std::nullopt);
}

// A table that cannot be parsed must not throw out of make(); lookups then find nothing.
TEST_F(LanguageLookup, AnUnreadableTableLeavesNoTextsAndSaysSo) {
    VyrSpaceLanguage* lang = make("[not json");
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "language table"));
    EXPECT_EQ(lang->GetLanguageInfoById(4), std::nullopt);
}

// The shipped resource: every ID the application asks for, each ID once, and
// a real text in every language for every row.
TEST_F(LanguageLookup, ShippedTableIsComplete) {
    // Read without make(), so no test table is registered in place of the shipped one.
    RootDataLanguage table = LanguageData::GetDataLanguageInfo();
    ASSERT_FALSE(table.language.empty()) << "assets/language.json did not load";
    std::set<int> ids;
    for (const DataLanguage& row : table.language) {
        // insert reports false in second when the ID was already there.
        EXPECT_TRUE(ids.insert(row.ID).second) << "repeated ID " << row.ID;
        for (const char* code : VyrSpaceLanguage::kCodes) {
            const std::string& text = row.column(code);
            EXPECT_FALSE(text.empty()) << "ID " << row.ID << " has no " << code;
            // The first character must not be blank: a leading space would give 1. An empty text
            // gives npos and fails here as well.
            EXPECT_EQ(text.find_first_not_of(" \t\n"), 0u) << "ID " << row.ID << " " << code << " starts blank";
        }
    }
    for (int required : {4, 30, 24, 25, 26, 27, 28, 29, 31, 32, 33, 410})
        EXPECT_EQ(ids.count(required), 1u) << "missing ID " << required;
}

}  // namespace
