// The feed's stall rings as drawn: each ring's image draws through its own
// copy of the pulse material, so one ring's pulse shows in its pixels and
// leaves the other's alone.
#include "ScreensGL.h"

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiFactory.h"
#include "feed/EffectPlayerIsStalledCtrl.h"

namespace vyrtest {
namespace {

using engine::ui::rectOf;

class StallPulsePixels : public OnGL<AppTest> {
protected:
    EffectPlayerIsStalledCtrl* rings[2] = {};
    void build() {
        engine.scenes().registerScene(
            {"Rings",
             [this](engine::Engine& e) {
                 auto* camera = e.createObject("Main Camera")->addComponent<engine::render::Camera>();
                 camera->setMain(true);
                 camera->setBackgroundColor({0, 0, 0, 1});
                 engine::ui::UiFactory f(e);
                 engine::SceneObject* canvas = f.canvas("Canvas", camera);
                 auto pulse = std::make_shared<engine::render::Material>("UI/StallPulse");
                 for (int i = 0; i < 2; ++i) {
                     // White on black: a pixel's brightness is the ring's alpha.
                     engine::SceneObject* ring = f.panel(canvas, "Ring" + std::to_string(i), {1, 1, 1, 1});
                     rectOf(*ring).place({0.5f, 0.5f}, {0.5f, 0.5f}, {i == 0 ? -300.0f : 300.0f, 0}, {200, 200});
                     rings[i] = ring->addComponent<EffectPlayerIsStalledCtrl>();
                     rings[i]->materialTemplate = pulse;
                 }
             },
             {}});
        ASSERT_TRUE(engine.scenes().loadScene("Rings"));
    }
    // Brightness at each ring's centre.
    std::pair<int, int> shown(const Frame& f) { return {f.brightness(960 - 300, 540), f.brightness(960 + 300, 540)}; }
};

TEST_F(StallPulsePixels, EachRingShowsItsOwnMaterialsPulse) {
    build();
    frame(0.0);
    ASSERT_TRUE(rings[0]->m_Mt && rings[1]->m_Mt);
    // Ring 1's pulse stops and its copy is set by hand to half; ring 0 pulses on.
    rings[1]->setEnabled(false);
    rings[1]->m_Mt->setColor({1, 1, 1, 0.5f});
    frames(45, 1.0 / 60.0);  // the pulse near its middle (0.75 s)
    const auto [mid0, half1] = shown(pixels());
    frames(45, 1.0 / 60.0);  // at its peak (1.5 s)
    const Frame peak = pixels();
    keep(peak, "stall-rings");
    const auto [high0, still1] = shown(peak);
    EXPECT_GT(high0, mid0 + 40) << "ring 0's pixels follow its pulse";
    EXPECT_NEAR(half1, 128, 8) << "ring 1 is drawn through its own copy";
    EXPECT_NEAR(still1, half1, 2) << "ring 1's pixels stay while ring 0 pulses";
    EXPECT_NE(rings[0]->m_Mt, rings[1]->m_Mt);
}

}  // namespace
}  // namespace vyrtest
