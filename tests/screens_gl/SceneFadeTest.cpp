// The scene manager's mask as the viewer sees it: the picture darkens to black
// before a scene change and the next scene comes up out of black.
#include "ScreensGL.h"

#include <algorithm>

#include "app/GameSceneManagerForVyrSpace.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiFactory.h"
#include "scenes/PersistentShell.h"

namespace vyrtest {
namespace {

// A scene of the application's kind: the shell, a camera and one colour over
// the whole picture (a screen-space canvas, like the players' screens).
std::function<void(engine::Engine&)> Plain(glm::vec4 colour) {
    return [colour](engine::Engine& e) {
        scenes::BuildPersistentShell(e);
        auto* camera = e.createObject("Main Camera")->addComponent<engine::render::Camera>();
        camera->setMain(true);
        engine::ui::UiFactory f(e);
        engine::SceneObject* canvas = f.canvas("Canvas", camera);
        engine::ui::rectOf(*f.panel(canvas, "Colour", colour)).stretch();
    };
}

using SceneFadeTest = OnGL<AppTest>;

TEST_F(SceneFadeTest, ThePictureDarkensToBlackBetweenTwoScenes) {
    engine.scenes().registerScene({"FadeFrom", Plain({1, 1, 1, 1}), {}});
    engine.scenes().registerScene({"FadeTo", Plain({0, 1, 0, 1}), {}});
    ASSERT_TRUE(engine.scenes().loadScene("FadeFrom"));
    Frame before = frame();
    ASSERT_TRUE(near(before.at(960, 540), {255, 255, 255})) << "the first scene shows";

    GameSceneManager::LoadSceneAsync("FadeTo");
    std::vector<int> seen;  // brightness at the centre, frame by frame
    bool sawGreen = false;
    for (int i = 0; i < 120 && !sawGreen; ++i) {
        Frame f = frame();
        seen.push_back(f.brightness(960, 540));
        if (seen.size() == 8) keep(f, "fade-halfway");
        sawGreen = near(f.at(960, 540), {0, 255, 0}) && near(f.at(10, 1070), {0, 255, 0});
    }
    ASSERT_TRUE(sawGreen) << "the second scene comes up in the end";
    EXPECT_EQ(engine.activeScene().name(), "FadeTo");

    // Darker and darker, through grey, to black over the whole window...
    size_t black = std::find_if(seen.begin(), seen.end(), [](int b) { return b <= 3; }) - seen.begin();
    ASSERT_LT(black, seen.size()) << "the picture goes black between the scenes";
    bool grey = false;
    for (size_t i = 0; i < black; ++i) {
        if (i > 0) EXPECT_LE(seen[i], seen[i - 1]) << "frame " << i;
        grey = grey || (seen[i] > 60 && seen[i] < 200);
    }
    EXPECT_TRUE(grey) << "it fades rather than cuts";
    // ...then brighter again over the new scene.
    EXPECT_GT(seen.back(), seen[black]);
}

}  // namespace
}  // namespace vyrtest
