// Which language the application picks at start, from the desktop locale and
// the edition, and which table column that language then reads.
#include <gtest/gtest.h>

#include "app/VyrSpaceConfig.h"
#include "engine/platform/Platform.h"
#include "i18n/LanguageData.h"
#include "i18n/VyrSpaceLanguage.h"
#include "ScopedLocale.h"
#include "support/AppFixture.h"

namespace {

struct ChoiceCase {
    const char* name;
    const char* locale;  // LC_ALL
    app::Edition edition;
    const char* languageType;
    const char* followText;  // text 4 in the column read
};

class LanguageChoice : public vyrtest::AppTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(LanguageChoice, PicksTheLanguageAndItsColumn) {
    const ChoiceCase& c = GetParam();
    vyrtest::ScopedLocale locale({{"LC_ALL", c.locale}});
    app::AppSettings::Current().edition = c.edition;
    engine.scenes().loadScene("VyrSpace");
    tick(0.0);
    VyrSpaceConfig* config = VyrSpaceConfig::instance();
    ASSERT_TRUE(config && config->m_Language);
    EXPECT_EQ(config->m_Language->m_languageType, c.languageType);
    EXPECT_EQ(config->m_Language->GetLanguageInfoById(4).value_or("<none>"), c.followText);
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, std::string("VyrSpaceLanguage==>Lumora视频语言：") + c.languageType));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageChoice,
    ::testing::Values(
        ChoiceCase{"LegacyIndonesian", "in", app::Edition::Overseas, "id", "Ikuti"},
        ChoiceCase{"LegacyIndonesianWithRegionIsNotReplaced", "in_ID.UTF-8", app::Edition::China, "in-id", "Follow"},
        ChoiceCase{"KoreanWithRegion", "ko_KR.UTF-8", app::Edition::China, "ko-kr", "팔로우"},
        ChoiceCase{"JapaneseHasNoColumn", "ja_JP.UTF-8", app::Edition::China, "ja-jp", "Follow"},
        ChoiceCase{"TraditionalChineseReadsChinese", "zh_TW.UTF-8", app::Edition::Overseas, "zh-tw", "关注"},
        ChoiceCase{"BrazilianPortugueseReadsEnglish", "pt_BR.UTF-8", app::Edition::China, "pt-br", "Follow"},
        ChoiceCase{"NoLanguageChinaEdition", "C", app::Edition::China, "zh", "关注"},
        ChoiceCase{"NoLanguageOverseasEdition", "C", app::Edition::Overseas, "en", "Follow"},
        ChoiceCase{"NoLanguageTestEdition", "POSIX", app::Edition::Test, "en", "Follow"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LanguageData, DesktopReadsTheProcessCultureAndTheDeviceAsksTheTool) {
    engine::LogCapture log;
    {
        vyrtest::ScopedLocale locale({{"LANG", "ZH_CN.UTF-8"}});
        EXPECT_EQ(LanguageData::GetVyrLanguage(), "zh-cn");
        EXPECT_TRUE(log.contains(engine::LogLevel::Info, "系统语言：zh-cn"));
    }
    {
        // The tool has no language to give off the glasses' bridge.
        engine::ScopedRuntime android(engine::RuntimePlatform::Android);
        EXPECT_EQ(LanguageData::GetVyrLanguage(), "");
        EXPECT_TRUE(log.contains(engine::LogLevel::Info, "VyrApp语言："));
    }
}

}  // namespace
