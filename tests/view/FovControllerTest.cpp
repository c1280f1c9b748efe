// The field-of-view panel: levels move both eye projections, level 0 puts
// back the camera's own.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "ViewFixture.h"
#include "ar/FovController.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "scenes/ViewObjects.h"

namespace {

using engine::render::Eye;

// Puts a FovController with a text label into the view scene and compares the main camera's eye
// projections with ones computed here. The current level and the saved projections live outside
// the panel object, so they carry over from one step, or one panel, to the next.
class FovTest : public vyrtest::ViewTest {
protected:
    FovTest() {
        loadViewScene();
        cam = mainCamera();
        // Both clip distances must equal those in projection(), since the matrices are compared
        // exactly.
        cam->setNearClip(0.1f);
        cam->setFarClip(500.0f);
        engine::ConstructionScope scope(engine);
        engine::SceneObject* panel = engine.createObject("FovPanel");
        // The label is made before the controller, which is expected to pick up this child as its
        // FovText.
        text = engine.createObject("Text", panel)->addComponent<engine::ui::Text>();
        fov = panel->addComponent<FovController>();
    }
    // The aspect ratio has to be this very literal. 16/9 differs in the later digits and the exact
    // comparison would fail.
    glm::mat4 projection(float deg) const { return glm::perspective(glm::radians(deg), 1.7777f, 0.1f, 500.0f); }

    engine::render::Camera* cam = nullptr;
    engine::ui::Text* text = nullptr;
    FovController* fov = nullptr;
};

// The logged text holds the raw angle and the previous level, while applied is the angle after
// limiting.
struct LevelCase {
    int level;
    const char* logged;
    float applied;
};

TEST_F(FovTest, LevelsLogTheRawFieldOfViewAndApplyItWithinTenToHundred) {
    ASSERT_EQ(fov->FovText.get(), text);
    // The raw angle is 20 + 2 * level: -6 gives 8, raised to 10; 41 gives 102, lowered to 100; 3
    // gives 26, which stays. "cur" is the level before the call, so the rows depend on their order
    // and on a start at level 0.
    const LevelCase cases[] = {{-6, "Real Fov: 8, level: -6, cur: 0", 10},
                               {41, "Real Fov: 102, level: 41, cur: -6", 100},
                               {3, "Real Fov: 26, level: 3, cur: 41", 26}};
    for (const LevelCase& c : cases) {
        fov->SetFovLevel(c.level);
        EXPECT_TRUE(log.contains(engine::LogLevel::Info, c.logged)) << c.logged;
        EXPECT_FLOAT_EQ(fov->targetFovDeg, c.applied);
        EXPECT_EQ(cam->stereoProjectionMatrix(Eye::Left), projection(c.applied)) << c.level;
        EXPECT_EQ(cam->stereoProjectionMatrix(Eye::Right), projection(c.applied)) << c.level;
        EXPECT_EQ(FovController::curLevel, c.level);
    }
}

TEST_F(FovTest, AddThenMinusRestoresTheSavedProjectionsAndKeepsTheLastText) {
    const glm::mat4 left = cam->stereoProjectionMatrix(Eye::Left);
    const glm::mat4 right = cam->stereoProjectionMatrix(Eye::Right);
    ASSERT_NE(left, right);  // the camera's own eyes differ: a mix-up would show

    fov->OnClickAddButton();
    EXPECT_EQ(FovController::curLevel, 1);
    EXPECT_EQ(text->text(), "FOV:22");
    EXPECT_EQ(cam->stereoProjectionMatrix(Eye::Left), projection(22));

    // Stepping from level 1 down to 0 does not compute 20 degrees. It puts the saved matrices back
    // and leaves the label at its last value.
    fov->OnClickJianButton();
    EXPECT_EQ(FovController::curLevel, 0);
    EXPECT_TRUE(log.contains("Real Fov Resetted"));
    EXPECT_EQ(cam->stereoProjectionMatrix(Eye::Left), left);
    EXPECT_EQ(cam->stereoProjectionMatrix(Eye::Right), right);
    EXPECT_EQ(text->text(), "FOV:22");
}

// After two steps the camera is at 24 degrees when the second panel appears. Had that panel saved
// the projections it found, level 0 would bring back those 24 degrees instead of the camera's own
// matrices.
TEST_F(FovTest, SavedProjectionsOutliveThePanel) {
    const glm::mat4 left = cam->stereoProjectionMatrix(Eye::Left);
    fov->OnClickAddButton();
    fov->OnClickAddButton();
    engine.destroyImmediate(&fov->object());
    tick();

    engine::SceneObject* again = engine.createObject("FovPanel2");
    auto* second = again->addComponent<FovController>();
    EXPECT_EQ(FovController::curLevel, 2);
    second->SetFovLevel(0);
    EXPECT_EQ(cam->stereoProjectionMatrix(Eye::Left), left);
}

TEST_F(FovTest, ExitOffTheGlassesFailsWithALogLine) {
    fov->OnClickExitButton();
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "FovController==>cannot finish the activity"));
    fov->OnChangeScene();  // this application has no "HomeScene": the load is refused, nothing changes
    tick();
    EXPECT_EQ(engine.activeScene().name(), "ViewA");
}

}  // namespace

namespace {

using FovPanelTest = vyrtest::ViewTest;

TEST_F(FovPanelTest, ThePanelTemplateWiresItsButtons) {
    loadViewScene();
    engine::SceneObject* root = engine.resources().instantiate(scenes::kFovPanelTemplate);
    ASSERT_TRUE(root);
    engine::SceneObject* panel = root->find("Panel_Fov");
    ASSERT_TRUE(panel);
    auto* label = panel->find("Text")->getComponent<engine::ui::Text>();
    // Fires the button's click event directly, so what is tested is the wiring in the template and
    // not the pointer handling.
    auto click = [&](const char* name) { panel->find(name)->getComponent<engine::ui::Button>()->onClick().invoke(); };
    click("Button_Add");
    click("Button_Add");
    // Two steps up from level 0 give 20 + 2 * 2 = 24, and one step down gives 22.
    EXPECT_EQ(label->text(), "FOV:24");
    click("Button_Jian");
    EXPECT_EQ(label->text(), "FOV:22");
    EXPECT_EQ(FovController::curLevel, 1);
    click("Button_Exit");
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "cannot finish the activity"));
}

}  // namespace
