// Culture names: the lower-casing and its log line, the table's content, the
// desktop locale reading and the imposed default culture.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "engine/core/Log.h"
#include "i18n/CultureTable.h"
#include "i18n/LanguageCustom.h"
#include "ScopedLocale.h"

namespace {

using engine::LogLevel;

// The returned code is the lower-cased input whether or not the table knows it; the table affects
// only the logged name.
TEST(LanguageCustom, CodingLowerCasesAndLogsTheLanguageName) {
    struct Case {
        const char* culture;
        const char* code;
        const char* logged;
    };
    // ZH-CN is looked up as zh-cn, which shows that the search uses the lower-cased form. When
    // nothing matches, the message quotes the input in its original case: gu-IN returns gu-in but
    // logs gu-IN. An empty name is no error; it returns empty and logs the bare prefix.
    const Case cases[] = {
        {"ZH-CN", "zh-cn", "中文(简体)"}, {"zh-SG", "zh-sg", "中文(简体)"},       {"zh-Hant", "zh-hant", "中文(繁体)"},
        {"zh-TW", "zh-tw", "中文(繁体)"}, {"en-GB", "en-gb", "英语(美国)"},       {"en-029", "en-029", "英语(美国)"},
        {"es-MX", "es-mx", "西班牙语"},   {"ha-Latn-NG", "ha-latn-ng", "豪撒语"}, {"gi-in", "gi-in", "古吉拉特语"},
        {"ko-KR", "ko-kr", "韩语"},       {"gu-IN", "gu-in", "未找到语言:gu-IN"},  // the table spells it gi-in
        {"", "", "未找到语言:"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so the list must hold exactly the one warning this call
        // produced.
        engine::LogCapture log;
        EXPECT_EQ(LanguageCustom::Language_Coding(c.culture), c.code) << c.culture;
        EXPECT_EQ(log.texts(LogLevel::Warning), std::vector<std::string>{c.logged}) << c.culture;
    }
}

// The counts pin the table's content, so adding or removing an English or Spanish row, or a new
// distinct name, means changing the numbers here too.
TEST(LanguageCustom, CultureTableHoldsEveryKnownName) {
    const auto& rows = CultureTable::Rows();
    std::set<std::string_view> names;
    int english = 0, spanish = 0;
    for (const auto& row : rows) {
        EXPECT_EQ(CultureTable::Find(row.key), row.name) << row.key;
        names.insert(row.name);
        // The hyphen in the prefix keeps out longer language codes that merely begin with en. A
        // key shorter than three characters is compared whole.
        if (row.key == "en" || row.key.substr(0, 3) == "en-") {
            ++english;
            EXPECT_EQ(row.name, "英语(美国)") << row.key;
        }
        if (row.key == "es" || row.key.substr(0, 3) == "es-") {
            ++spanish;
            EXPECT_EQ(row.name, "西班牙语") << row.key;
        }
    }
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.key < b.key; }));
    // In a sorted table equal keys stand side by side, so together with the check above this
    // proves that no key occurs twice.
    EXPECT_EQ(std::adjacent_find(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.key == b.key; }),
              rows.end());
    EXPECT_EQ(names.size(), 126u);
    EXPECT_EQ(english, 18);
    EXPECT_EQ(spanish, 20);
    for (const char* key : {"ms", "ms-bn", "ms-my"}) EXPECT_EQ(CultureTable::Find(key), "马来语");
    for (const char* key : {"id", "id-id"}) EXPECT_EQ(CultureTable::Find(key), "印度尼西亚语");
    for (const char* key : {"vi", "vi-vn"}) EXPECT_EQ(CultureTable::Find(key), "越南语");
    for (const char* key : {"ru", "ru-ru"}) EXPECT_EQ(CultureTable::Find(key), "俄语");
    for (const char* key : {"ar", "ar-ye"}) EXPECT_EQ(CultureTable::Find(key), "阿拉伯语");
    EXPECT_EQ(CultureTable::Find("gu"), "古吉拉特语");
    EXPECT_EQ(CultureTable::Find("gu-in"), std::nullopt);
    EXPECT_EQ(CultureTable::Find("ZH-CN"), std::nullopt);  // callers lower-case first
}

// The encoding after the dot is dropped, and underscore becomes a hyphen. The modifiers latin and
// cyrillic turn into a script between language and region, so sr_RS@latin gives sr-Latn-RS, while
// euro is dropped. C and POSIX name no language and give an empty culture, with or without an
// encoding.
TEST(LanguageCustom, CultureNameFromLocale) {
    const std::pair<const char*, const char*> cases[] = {
        {"zh_CN.UTF-8", "zh-CN"},
        {"en_US", "en-US"},
        {"ko_KR.eucKR", "ko-KR"},
        {"de_DE@euro", "de-DE"},
        {"sr_RS@latin", "sr-Latn-RS"},
        {"uz_UZ@cyrillic", "uz-Cyrl-UZ"},
        {"ru", "ru"},
        {"C", ""},
        {"POSIX", ""},
        {"C.UTF-8", ""},
        {"", ""},
    };
    for (auto [locale, culture] : cases) EXPECT_EQ(LanguageCustom::CultureNameFromLocale(locale), culture) << locale;
}

// Each block leaves out the variable that won in the block before, giving the order LC_ALL,
// LC_MESSAGES, LANG. The inner scopes restore the environment before the next block sets its own.
TEST(LanguageCustom, EnvironmentPrecedence) {
    {
        vyrtest::ScopedLocale l({{"LC_ALL", "ko_KR.UTF-8"}, {"LC_MESSAGES", "vi_VN.UTF-8"}, {"LANG", "ru_RU.UTF-8"}});
        EXPECT_EQ(LanguageCustom::CurrentCultureName(), "ko-KR");
    }
    {
        vyrtest::ScopedLocale l({{"LC_MESSAGES", "vi_VN.UTF-8"}, {"LANG", "ru_RU.UTF-8"}});
        EXPECT_EQ(LanguageCustom::CurrentCultureName(), "vi-VN");
    }
    {
        vyrtest::ScopedLocale l({{"LANG", "ru_RU.UTF-8"}});
        engine::LogCapture log;
        // GetSystemLanguage goes through the lower-casing and its warning, unlike
        // CurrentCultureName, which keeps ru-RU.
        EXPECT_EQ(LanguageCustom::GetSystemLanguage(), "ru-ru");
        EXPECT_TRUE(log.contains(LogLevel::Warning, "俄语"));
    }
    {
        // An empty list still unsets all three variables, so this is the case of no locale at all.
        vyrtest::ScopedLocale none({});
        EXPECT_EQ(LanguageCustom::CurrentCultureName(), "");
    }
}

TEST(LanguageCustom, DefaultCultureIsImposedOnThisAndNewThreads) {
    vyrtest::ScopedLocale l({{"LANG", "zh_CN.UTF-8"}});
    LanguageCustom::SetDefaultCulture("fr-FR");  // the argument is not used
    // The imposed culture outranks the environment, where LANG still says zh_CN.
    EXPECT_EQ(LanguageCustom::CurrentCultureName(), "en-US");
    std::string other;
    // The join comes before the read of other, so the two threads never touch the string at once.
    std::thread([&] { other = LanguageCustom::CurrentCultureName(); }).join();
    EXPECT_EQ(other, "en-US");
    // The imposed culture is not tied to this thread or to ScopedLocale; without the reset it
    // would carry over into later tests in the same process.
    LanguageCustom::ResetCulture();
    EXPECT_EQ(LanguageCustom::CurrentCultureName(), "zh-CN");
}

// Case is normalised for each part: language lower, script capitalised, region upper. Underscores
// are accepted as separators, so SR_latn_rs gives sr-Latn-RS, and a region may be three digits.
// Malformed names throw instead of being repaired, among them an empty name, a trailing hyphen and
// a language starting with a digit.
TEST(LanguageCustom, SpecificCultureNames) {
    EXPECT_EQ(LanguageCustom::CreateSpecificCulture("en-us"), "en-US");
    EXPECT_EQ(LanguageCustom::CreateSpecificCulture("SR_latn_rs"), "sr-Latn-RS");
    EXPECT_EQ(LanguageCustom::CreateSpecificCulture("es-419"), "es-419");
    for (const char* bad : {"", "e", "english", "en-", "en-USA1", "en-US-x", "1a"})
        EXPECT_THROW(LanguageCustom::CreateSpecificCulture(bad), std::invalid_argument) << bad;
}

// No Android runtime is set up here, so the result is an absent value, not an empty string.
TEST(LanguageCustom, AndroidLanguageIsNullOffTheDevice) {
    EXPECT_EQ(LanguageCustom::GetAndroidLanguage(), std::nullopt);
}

}  // namespace
