// The player keys' note and help overlay as drawn (GL on SDL's offscreen
// driver), over the film screen: where they are, that they cover what is
// behind them, and in the house theme's colours. Each picture is also written
// to the build folder (player-keys-*.png) for a look.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/GLRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"
#include "engine/ui/UiFactory.h"
#include "players/PlayerFixture.h"
#include "players/PlayerHotkeys.h"
#include "support/SuiteWindow.h"

using engine::Key;

namespace {

constexpr int kW = 1280, kH = 720;

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    glm::ivec3 at(float fx, float fy) const {  // fractions of the width and height, from the top-left
        int x = std::clamp(int(fx * w), 0, w - 1), y = std::clamp(int(fy * h), 0, h - 1);
        const uint8_t* p = &px[(size_t(y) * w + x) * 4];
        return {p[0], p[1], p[2]};
    }
};

bool near(glm::ivec3 a, glm::ivec3 b, int tolerance = 6) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
glm::ivec3 rgb(glm::vec4 c) { return glm::ivec3(glm::round(glm::vec3(c) * 255.0f)); }

class PlayerKeysGL : public playertest::PlayerSceneTest {
protected:
    static void SetUpTestSuite() { window_.open(kW, kH); }
    static void TearDownTestSuite() { window_.close(); }
    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no offscreen GL: " << window_.skipReason();
        renderer = std::make_unique<engine::render::GLRenderer>([] { return window_->drawableSize(); });
        renderSystem = std::make_unique<engine::render::RenderSystem>(engine, *renderer);
    }
    void TearDown() override {
        for (engine::SceneObject* root : engine.allRoots()) engine.destroyImmediate(root);
        tick();
        renderSystem.reset();
        renderer.reset();
    }
    void tap(Key k) {
        engine.input().pressKey(k);
        tick();
        engine.input().releaseKey(k);
        tick();
    }
    Picture shot(const std::string& name) {
        Picture p;
        p.px = renderer->readPixels(nullptr, p.w, p.h);
        std::vector<uint8_t> opaque = p.px;
        for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
        engine::render::writePng(std::string(VYR_BINARY_DIR) + "/player-keys-" + name + ".png", p.w, p.h,
                                 opaque.data());
        return p;
    }
    PlayerHotkeys* keys() { return film->object().getComponent<PlayerHotkeys>(); }

    static inline vyrtest::SuiteWindow window_;
    std::unique_ptr<engine::render::GLRenderer> renderer;
    std::unique_ptr<engine::render::RenderSystem> renderSystem;
    engine::ui::Theme theme = engine::ui::UiFactory(engine).theme();
};

TEST_F(PlayerKeysGL, TheNoteSitsTopCentreAndTheHelpCoversTheScreen) {
    engine::media::MediaScript script;
    script.duration = 600;
    StartFilm(playertest::Video("f9", 2, 1, "https://cdn.test/f9.mp4", "", "Night"), script);
    frames(30);
    Picture before = shot("film");

    tap(Key::Space);
    Picture note = shot("note");
    // The pill's middle, left of the text: the raised surface at 92 % over the film.
    glm::ivec3 pill = note.at(0.5f - 70.0f / 1920, (96 + 32) / 1080.0f);
    glm::vec3 expect = glm::vec3(theme.surfaceRaised) * 0.92f * 255.0f +
                       glm::vec3(before.at(0.5f - 70.0f / 1920, 128 / 1080.0f)) * 0.08f;
    EXPECT_TRUE(near(pill, glm::ivec3(glm::round(expect)), 8)) << pill.r << "," << pill.g << "," << pill.b;
    // Its text is light on it.
    int light = 0;
    for (float x = 0.45f; x < 0.55f; x += 0.002f) light += note.at(x, 128 / 1080.0f).g > 180;
    EXPECT_GT(light, 3) << "the note's label is drawn";

    tap(Key::F1);
    ASSERT_TRUE(keys()->isHelpShown());
    frames(2);
    Picture help = shot("help");
    // Inside the card, off its rows: the surface colour, opaque.
    EXPECT_TRUE(near(help.at(0.5f, 0.5f + 330.0f / 1080), rgb(theme.surface))) << "the card";
    // Outside the card the screen behind is dimmed to 40 %.
    glm::ivec3 outside = help.at(0.02f, 0.02f), was = before.at(0.02f, 0.02f);
    EXPECT_TRUE(near(outside, glm::ivec3(glm::vec3(was) * 0.4f), 4)) << outside.r << " vs " << was.r;
    // The keycaps' accent labels are drawn in both columns.
    auto accentIn = [&](float x0, float x1, float y) {
        int n = 0;
        for (float x = x0; x < x1; x += 0.001f) n += near(help.at(x, y), rgb(theme.accent), 40);
        return n;
    };
    const float firstRow = (540 - 380 + 136 + 20) / 1080.0f;  // card top + first row's middle
    // Card 1480 wide, columns at 56 and 776, keycaps at least 96 wide.
    EXPECT_GT(accentIn((960 - 740 + 56) / 1920.0f, (960 - 740 + 56 + 96) / 1920.0f, firstRow), 2) << "Space";
    EXPECT_GT(accentIn((960 - 740 + 776) / 1920.0f, (960 - 740 + 776 + 96) / 1920.0f, firstRow), 0) << "1";

    tap(Key::Escape);
    frames(2);
    Picture after = shot("closed");
    EXPECT_TRUE(near(after.at(0.02f, 0.02f), was, 4)) << "closing takes the dimming away";
}

}  // namespace
