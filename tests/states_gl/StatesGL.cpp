/*
 * Opens one offscreen window per suite and gives each test its own renderer on it, then compares
 * pictures of the screen to prove that something is really drawn. A check takes a picture, changes
 * one thing in the view, takes another and counts the pixels that differ. The view is put back
 * afterwards, so a test can go on using it.
 */
#include "states_gl/StatesGL.h"

#include <cstdlib>

#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

namespace statesgl {

constexpr int kW = 1280, kH = 720;

int Picture::differing(const Picture& other, int tolerance) const {
    // Pictures of unequal size count as wholly different, which also keeps the loop from reading
    // past the smaller one.
    if (w != other.w || h != other.h) return w * h;
    int n = 0;
    // Alpha is left out, and the break counts a pixel once even if all three channels differ.
    for (size_t i = 0; i + 3 < px.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(px[i + c]) - int(other.px[i + c])) > tolerance) {
                ++n;
                break;
            }
    return n;
}

void StatesGLTest::SetUpTestSuite() {
    ContentNetTest::SetUpTestSuite();
    window_.open(kW, kH);
}

void StatesGLTest::TearDownTestSuite() {
    window_.close();
    ContentNetTest::TearDownTestSuite();
}

void StatesGLTest::SetUp() {
    if (!window_) GTEST_SKIP() << "no offscreen GL: " << window_.skipReason();
    ContentNetTest::SetUp();
    engine::net::HttpClient::shared().setExtraCaFile(sim->caFile());
    renderer = std::make_unique<engine::render::GLRenderer>([] { return window_->drawableSize(); });
    renderSystem = std::make_unique<engine::render::RenderSystem>(engine, *renderer);
}

// Objects go first, while the renderer still exists, and renderSystem goes before the renderer it
// refers to.
void StatesGLTest::TearDown() {
    if (!window_) return;
    for (engine::SceneObject* root : engine.allRoots()) engine.destroyImmediate(root);
    tick();
    renderSystem.reset();
    renderer.reset();
    ContentNetTest::TearDown();
}

Picture StatesGLTest::shot(const std::string& name) {
    tick(0.0);  // draws, with the clock held so countdowns and spinners keep still
    Picture p;
    p.px = renderer->readPixels(nullptr, p.w, p.h);
    // Only the file's copy is made opaque; the returned picture keeps the alpha as read.
    std::vector<uint8_t> opaque = p.px;
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    engine::render::writePng(std::string(VYR_BINARY_DIR) + "/states-" + name + ".png", p.w, p.h, opaque.data());
    return p;
}

void StatesGLTest::ExpectCardDrawn(ListStateView* view, const std::string& name) {
    ASSERT_TRUE(view && view->Panel_State);
    Picture with = shot(name);
    view->Panel_State->setActive(false);
    Picture without = shot(name + "-hidden");
    view->Panel_State->setActive(true);
    // A 980 x 300 card of 1920 x 1080 is some 14 % of the picture.
    EXPECT_GT(with.differing(without, 6), kW * kH / 20) << "the card is drawn";
}

void StatesGLTest::ExpectTitleIsTheTablesText(ListStateView* view, int id, const std::string& value,
                                              const std::string& name) {
    ASSERT_TRUE(view && view->Text_Title);
    std::string expected = ListStateView::Text(id, "");
    ASSERT_FALSE(expected.empty()) << "the table has text " << id;
    if (!value.empty()) expected = ListStateView::Format(expected, value);
    EXPECT_EQ(view->Text_Title->text(), expected);
    Picture shown = shot(name + "-title");
    view->Text_Title->setText("");
    Picture blank = shot(name + "-blank");
    view->Text_Title->setText(expected);
    Picture table = shot(name + "-table");
    EXPECT_GT(shown.differing(blank), 200) << "the title's text is drawn";
    EXPECT_LT(shown.differing(table), 20) << "and it is the language table's text";
}

}  // namespace statesgl
