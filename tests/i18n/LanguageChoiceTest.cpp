// Which language the application picks at start, from the desktop locale and
// the edition, and which table column that language then reads.
#include <gtest/gtest.h>

#include <functional>

#include "app/VyrSpaceConfig.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Platform.h"
#include "i18n/LanguageData.h"
#include "i18n/VyrSpaceLanguage.h"
#include "ScopedLocale.h"
#include "support/AppFixture.h"

namespace {

// One start of the application: the inputs are the locale and the edition, the rest is what must
// come out. The name serves as the test name suffix, so it must be unique and made of letters,
// digits or underscores.
struct ChoiceCase {
    const char* name;
    const char* locale;  // LC_ALL
    app::Edition edition;
    const char* languageType;
    const char* followText;  // text 4 in the column read
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// base beside the fixture's own.
class LanguageChoice : public vyrtest::AppTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(LanguageChoice, PicksTheLanguageAndItsColumn) {
    const ChoiceCase& c = GetParam();
    // ScopedLocale also unsets LC_MESSAGES and LANG, so the language of the machine running the
    // tests cannot leak into the result. Locale and edition must both be in place before the scene
    // loads, since the choice is made at start.
    vyrtest::ScopedLocale locale({{"LC_ALL", c.locale}});
    app::AppSettings::Current().edition = c.edition;
    engine.scenes().loadScene("VyrSpace");
    tick(0.0);
    VyrSpaceConfig* config = VyrSpaceConfig::instance();
    // Fatal, because the lines below dereference both pointers.
    ASSERT_TRUE(config && config->m_Language);
    EXPECT_EQ(config->m_Language->m_languageType, c.languageType);
    EXPECT_EQ(config->m_Language->GetLanguageInfoById(4).value_or("<none>"), c.followText);
    EXPECT_TRUE(log.contains(engine::LogLevel::Info,
                             std::string("VyrSpaceLanguage==>Lumora视频语言：") + c.languageType));
}

// The stored type keeps its region while the column follows the language: ko_KR.UTF-8 is stored as
// ko-kr and reads the Korean text. Languages without a column, such as ja-jp and pt-br, read
// English. The old code in becomes id only when it stands alone; in-id stays as it is and reads
// English. C and POSIX name no language, so the edition decides: China gives zh, Overseas and Test
// give en.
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

// The Android-side tool as the Java side shows it: the class's Companion
// hands out the tool, whose getLanguage answers from `language`.
struct ToolSide : engine::java::JavaBackend {
    using Fn = std::function<engine::java::Value(const std::string&, const engine::java::Args&)>;
    // A Java object whose method calls all go to one function, so each object below is a lambda
    // that switches on the method name.
    struct Obj : engine::java::JavaObject {
        Fn fn;
        Obj(std::string cls, Fn f) : JavaObject(std::move(cls)), fn(std::move(f)) {}
        engine::java::Value invoke(const std::string& m, const engine::java::Args& a) override { return fn(m, a); }
    };
    // The static side of the class: Companion is the one field it knows, and static calls and
    // construction throw. Code that reaches the tool by another route therefore fails with a
    // JavaError.
    struct ToolClass : engine::java::JavaClassImpl {
        engine::java::JavaRef companion;
        engine::java::Value staticField(const std::string& name) override {
            if (name == "Companion") return companion;
            throw engine::java::JavaError("NoSuchFieldError: " + name);
        }
        engine::java::Value callStatic(const std::string& m, const engine::java::Args&) override {
            throw engine::java::JavaError("NoSuchMethodError: " + m);
        }
        engine::java::JavaRef construct(const engine::java::Args&) override {
            throw engine::java::JavaError("NoSuchMethodError: <init>");
        }
    };

    // An unset value makes getLanguage return a null Java value instead of a string.
    std::optional<std::string> language;
    // Tested before language, so getLanguage throws even when an answer is set.
    bool raises = false;
    // The activity can be fetched but rejects every call. The explicit return type is needed
    // because a lambda that only throws would deduce void and not fit Fn.
    engine::java::JavaRef activity = std::make_shared<Obj>("Activity", [](auto& m, auto&) -> engine::java::Value {
        throw engine::java::JavaError("NoSuchMethodError: " + m);
    });

    std::string name() const override { return "tool"; }
    engine::java::JavaRef currentActivity() override { return activity; }
    // Builds a new class, companion and tool on each lookup. The tool's lambda holds a plain this
    // pointer and reads language and raises at call time, so a test can change them between calls,
    // but the tool must not be called after the ToolSide is gone.
    std::shared_ptr<engine::java::JavaClassImpl> findClass(const std::string& path) override {
        if (path != "com.vyr.lumoraspace.LumoraOvrinTool") return nullptr;
        auto tool = std::make_shared<Obj>("LumoraOvrinTool", [this](auto& m, auto&) -> engine::java::Value {
            if (m != "getLanguage") throw engine::java::JavaError("NoSuchMethodError: " + m);
            if (raises) throw engine::java::JavaError("SecurityException: no locale");
            if (!language) return std::monostate{};
            return *language;
        });
        auto cls = std::make_shared<ToolClass>();
        // Holding the tool by shared pointer keeps it alive as long as the companion.
        cls->companion = std::make_shared<Obj>("Companion", [tool](auto& m, auto&) -> engine::java::Value {
            if (m == "getInstance") return tool;
            throw engine::java::JavaError("NoSuchMethodError: " + m);
        });
        return cls;
    }
};

TEST(LanguageData, DesktopReadsTheProcessCultureAndTheDeviceAsksTheTool) {
    engine::LogCapture log;
    vyrtest::ScopedLocale locale({{"LANG", "ZH_CN.UTF-8"}});
    EXPECT_EQ(LanguageData::GetVyrLanguage(), "zh-cn");
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "系统语言：zh-cn"));

    // The test keeps its own reference to the backend so that it can change the answer for each
    // case. The two guards are undone in reverse order: the platform goes back first, then the
    // backend.
    auto side = std::make_shared<ToolSide>();
    engine::java::ScopedJavaBackend backend(side);
    engine::ScopedRuntime android(engine::RuntimePlatform::Android);
    struct Case {
        std::optional<std::string> answer;
        bool raises;
        const char* code;
        const char* logged;
    };
    // The log shows the tool's answer as received while the returned code is lower-cased: KO-KR is
    // logged and ko-kr returned. The code in is passed on unchanged at this level. A null answer
    // and an exception both give an empty code and a log line with nothing after the colon; in the
    // last row ru is set but never delivered.
    const Case cases[] = {
        {"KO-KR", false, "ko-kr", "VyrApp语言：KO-KR"},
        {"in", false, "in", "VyrApp语言：in"},
        {std::nullopt, false, "", "VyrApp语言："},
        {"ru", true, "", "VyrApp语言："},
    };
    for (const Case& c : cases) {
        // The check below compares the whole list of Info lines, so lines from the previous case
        // must be gone.
        log.clear();
        side->language = c.answer;
        side->raises = c.raises;
        EXPECT_EQ(LanguageData::GetVyrLanguage(), c.code);
        EXPECT_EQ(log.texts(engine::LogLevel::Info), std::vector<std::string>{c.logged});
        // Holds in both directions: the error must appear when the tool raises and must be absent
        // for a null answer.
        EXPECT_EQ(log.contains(engine::LogLevel::Error, "SecurityException: no locale"), c.raises);
    }
}

}  // namespace
