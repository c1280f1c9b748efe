// Typing in the main screen's search box with the keys the desktop keyboard
// also uses for the controller (Home, the digits, Left Shift + V): the box
// keeps them, no controller event, scene reload or view switch follows.
#include <gtest/gtest.h>

#include "BrowseSimFixture.h"
#include "ar/VyrViewMode.h"
#include "browse/VyrVideoUIManager.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "service/VyrTouch.h"

namespace {

class SearchBoxKeys : public vyrtest::BrowseSimTest {
protected:
    void TearDown() override {
        VyrTouch::GlobalBack.clear();
        BrowseSimTest::TearDown();
    }
    void type(engine::Key key, const std::string& text = "") {
        engine.input().pressKey(key);
        if (!text.empty()) engine.input().addText(text);
        tick();
        engine.input().releaseKey(key);
        tick();
    }
};

TEST_F(SearchBoxKeys, TheFocusedBoxKeepsHomeDigitsAndShiftV) {
    scenes::RegisterAppScenes(engine);
    ASSERT_TRUE(engine.scenes().loadScene("VyrSpace"));
    frames(3);
    VyrVideoUIManager* ui = VyrVideoUIManager::instance();
    ASSERT_TRUE(ui && ui->InputField_Search);
    auto viewModes = engine.findObjectsOfType<VyrViewMode>(true);
    ASSERT_FALSE(viewModes.empty());
    const EnumViewMode mode = viewModes.front()->m_ViewMode;
    const engine::Scene* scene = &engine.activeScene();
    auto touches = engine.findObjectsOfType<VyrTouch>(true);
    ASSERT_FALSE(touches.empty());
    VyrTouch* touch = touches.front();
    touch->vyrSpacePlayerManager = nullptr;

    engine::ui::InputField* box = ui->InputField_Search.get();
    auto* es = engine::ui::EventSystem::current(engine);
    ASSERT_TRUE(es);
    es->setSelectedGameObject(&box->object());
    ASSERT_TRUE(box->isFocused());
    tick();

    type(engine::Key::Alpha1, "1");
    type(engine::Key::Home);
    type(engine::Key::Alpha7, "7");
    engine.input().pressKey(engine::Key::LeftShift);
    type(engine::Key::V, "V");
    engine.input().releaseKey(engine::Key::LeftShift);
    type(engine::Key::Alpha9, "9");
    frames(10);

    EXPECT_TRUE(box->isFocused());
    EXPECT_EQ(box->text(), "7V91") << "Home moved the caret to the start, inside the box";
    EXPECT_EQ(&engine.activeScene(), scene) << "Home did not reload the scene";
    EXPECT_EQ(viewModes.front()->m_ViewMode, mode) << "Shift+V did not switch the view";
    // A dispatched controller command would have found the player manager.
    EXPECT_FALSE(touch->vyrSpacePlayerManager) << "the digits sent no controller command";

    // Out of the box, the same keys reach the controller again.
    type(engine::Key::Escape);
    EXPECT_FALSE(box->isFocused());
    frames(2);
    engine.input().pressKey(engine::Key::LeftShift);
    type(engine::Key::V);
    engine.input().releaseKey(engine::Key::LeftShift);
    EXPECT_NE(viewModes.front()->m_ViewMode, mode);
    type(engine::Key::Alpha2);
    EXPECT_TRUE(touch->vyrSpacePlayerManager);
}

}  // namespace
