// A label whose string stays the same draws as one quad from its picture on
// the atlas: on whole pixels it looks as its glyphs drawn one by one (the
// unbatched reference path), moved by a fraction of a pixel it differs only
// by the filtering of glyph edges, and a new string shows at once.
#include <gtest/gtest.h>

#include <memory>

#include "GLCanvasFixture.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;

namespace vyrtest {
namespace {

class TextPictureGLTest : public GLCanvasTest {
protected:
    void SetUp() override {
        GLCanvasTest::SetUp();
        if (IsSkipped()) return;
        for (int i = 0; i < 3; ++i) {
            SceneObject* o2 = engine.createObject("Label" + std::to_string(i), canvas);
            rectOf(*o2).place({0, 0}, {0, 0}, {200.0f, 200.0f + 200.0f * float(i)}, {900, 120});
            labels.push_back(o2->addComponent<Text>());
            labels.back()->setFontSize(40);
            labels.back()->setColor({1, 0.9f, 0.5f, 0.8f});
        }
        labels[0]->setText("nice shot 7 前方高能!! Tiếng Việt");
        labels[1]->setText("AVAWAY ff fi 好看 ̈ä");                // kerned pairs: overlapping ink
        labels[2]->setText("nice shot 7 前方高能!! Tiếng Việt");  // the same string: one picture for both
    }
    std::vector<Text*> labels;
};

TEST_F(TextPictureGLTest, PicturesLookAsGlyphsStillMovedAndChanged) {
    frame();  // laid out, drawn per glyph
    size_t before = render::GlyphAtlas::shared().glyphCount();
    auto [still, stillPlain] = both();
    EXPECT_EQ(still.calls, 1) << "every label from one atlas page";
    // Two strings, two pictures (the third label shares the first's).
    EXPECT_EQ(render::GlyphAtlas::shared().glyphCount(), before + 2);
    Difference d = compare(still, stillPlain);
    EXPECT_GT(d.inked, 3000);
    EXPECT_LE(d.worst, 3) << "on whole pixels, only rounding where ink overlaps";

    // Moved by fractions of a pixel, as a flying label is.
    for (Text* t : labels) {
        glm::vec3 p = t->transform().localPosition();
        t->transform().setLocalPosition(p + glm::vec3(0.37f, 0.61f, 0));
    }
    auto [moved, movedPlain] = both();
    d = compare(moved, movedPlain);
    EXPECT_LT(d.mean, 6.0) << "glyph edges filtered across the gaps between glyphs";
    EXPECT_EQ(compare(moved, still).inked > 0, true);

    // A new string shows at once (per glyph this frame, its picture from the next).
    labels[0]->setText("changed 改变了");
    auto [changed, changedPlain] = both();
    EXPECT_LT(compare(changed, changedPlain).mean, 6.0);
    EXPECT_GT(compare(changed, moved).worst, 100) << "the old string's picture left on screen";
    auto [later, laterPlain] = both();
    EXPECT_LT(compare(later, laterPlain).mean, 6.0);
    EXPECT_EQ(later.calls, 1);
}

}  // namespace
}  // namespace vyrtest
