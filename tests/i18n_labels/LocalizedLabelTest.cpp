// Labels that fill themselves from the language table, and backgrounds that
// follow their label's width.
#include <gtest/gtest.h>

#include "app/VyrSpaceConfig.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "i18n/UIMultiLanguage.h"
#include "i18n/UITextAdaptive.h"
#include "i18n/VyrSpaceLanguage.h"
#include "support/EngineFixture.h"

namespace {

const char* kTable = R"({"language":[
  {"ID":1,"zh":"首页","en":"Home","ms":"Utama","id":"Beranda","vi":"Trang chủ","es":"Inicio","ru":"Главная","ko":"홈"},
  {"ID":2,"zh":"只有中文"}
]})";

// Sets up labels and the language separately, so a test can run frames with labels present before
// any language exists.
class Labels : public vyrtest::EngineTest {
protected:
    // Returns the child's Text; its parent object carries the UIMultiLanguage. The Id is assigned
    // after the component has been added, so the label can only act on it later, in a frame or
    // through RefreshInfo.
    engine::ui::Text* makeLabel(int id, const std::string& sceneText) {
        engine::SceneObject* o = engine.createObject("Label");
        engine::ui::rectOf(*o);
        // The text sits on a child, as in a button.
        auto* text = engine.createObject("Text", o)->addComponent<engine::ui::Text>();
        text->setText(sceneText);
        o->addComponent<UIMultiLanguage>()->Id = id;
        return text;
    }
    // The table is registered before instance() is called, because that call may create the
    // configuration and its language. The returned pointer is borrowed from the configuration.
    VyrSpaceLanguage* startLanguage(const std::string& type) {
        engine.resources().registerText("language", kTable);
        VyrSpaceLanguage* lang = VyrSpaceConfig::instance()->m_Language.get();
        lang->m_languageType = type;
        return lang;
    }
};

TEST_F(Labels, FillInTheFirstFrameAndFollowTheLanguage) {
    engine::ui::Text* home = makeLabel(1, "scene");
    engine::ui::Text* missing = makeLabel(99, "kept");
    engine::ui::Text* emptyColumn = makeLabel(2, "kept too");
    engine::ui::Text* none = makeLabel(-1, "untouched");

    // No language component yet: nothing changes and no configuration is made.
    frames(2);
    EXPECT_EQ(home->text(), "scene");
    // Labels must ask hasInstance() before instance(); otherwise merely showing a label would
    // create the configuration.
    EXPECT_FALSE(VyrSpaceConfig::hasInstance());

    VyrSpaceLanguage* lang = startLanguage("zh-cn");
    tick();
    EXPECT_EQ(home->text(), "首页");
    // ID 99 has no row, so the label keeps its scene text.
    EXPECT_EQ(missing->text(), "kept");
    EXPECT_EQ(emptyColumn->text(), "只有中文");
    EXPECT_EQ(none->text(), "untouched");

    // No label is told of the change; each picks up the new type by itself in the next frame.
    lang->m_languageType = "en";
    tick();
    EXPECT_EQ(home->text(), "Home");
    EXPECT_EQ(emptyColumn->text(), "只有中文") << "an empty text keeps what the label shows";
    EXPECT_EQ(none->text(), "untouched");

    lang->m_languageType = "ko-kr";
    tick();
    EXPECT_EQ(home->text(), "홈");
}

TEST_F(Labels, RefreshInfoSwitchesTheId) {
    engine::ui::Text* label = makeLabel(-1, "scene");
    startLanguage("es");
    tick();
    // The text is checked without a tick, so RefreshInfo must both store the new Id and apply it
    // at once.
    label->object().parent()->getComponent<UIMultiLanguage>()->RefreshInfo(1);
    EXPECT_EQ(label->text(), "Inicio");
    EXPECT_EQ(label->object().parent()->getComponent<UIMultiLanguage>()->Id, 1);
}

TEST_F(Labels, BackgroundFollowsTheTextWithItsMarginAndMinimum) {
    engine::SceneObject* bg = engine.createObject("Background");
    engine::ui::rectOf(*bg).setSizeDelta({200, 40});
    engine::SceneObject* t = engine.createObject("Text", bg);
    auto* text = t->addComponent<engine::ui::Text>();
    text->setFontSize(24);
    text->setText("Short");
    // The margin comes from the measured caption, so the test does not depend on the font's
    // metrics. If the caption were 60 wide, the margin would be 140, and a caption 300 wide would
    // need a background of 440.
    const float margin = 200 - text->preferredWidth();
    // The margin is taken when the component is added, as the check before the first tick shows.
    // Background size, font size and caption must therefore be set before this line.
    auto* adaptive = bg->addComponent<UITextAdaptive>();
    adaptive->minWidth = 150;
    EXPECT_FLOAT_EQ(adaptive->offsetValue, margin);

    text->setText("A much longer caption than before");
    tick();
    EXPECT_FLOAT_EQ(engine::ui::rectOf(*bg).rect().width, text->preferredWidth() + margin);
    // Only the width follows the text.
    EXPECT_FLOAT_EQ(engine::ui::rectOf(*bg).rect().height, 40);

    text->setText("");
    tick();
    // With an empty caption the background stops at minWidth and does not return to its initial
    // 200.
    EXPECT_FLOAT_EQ(engine::ui::rectOf(*bg).rect().width, 150);
}

}  // namespace
