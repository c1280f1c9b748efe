// A sliced image whose rectangle stays the same draws as one quad from a
// picture of itself on the atlas: on whole pixels it looks as its slices
// drawn one by one (the unbatched reference path), moved by a fraction of a
// pixel it differs only by the filtering of its edges, and a new size shows
// at once.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GLCanvasFixture.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"

using namespace engine;
using namespace engine::ui;

namespace vyrtest {
namespace {

class SlicedPictureGLTest : public GLCanvasTest {
protected:
    void SetUp() override {
        GLCanvasTest::SetUp();
        if (IsSkipped()) return;
        // A pill (its middle band squeezed out), a wide chip, a card whose
        // bands all show (lighter at the top and the left, so a picture
        // turned over shows), the chip's size again (one picture for both).
        const SpritePtr pill = Sprite::roundedRect(24);
        std::vector<uint8_t> rgba(32 * 32 * 4);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                uint8_t* p = &rgba[(size_t(y) * 32 + x) * 4];
                p[0] = uint8_t(255 - 4 * y), p[1] = uint8_t(255 - 6 * x), p[2] = 255, p[3] = uint8_t(120 + 4 * y);
            }
        render::TexturePtr cardTexture = render::Texture::create(32, 32);
        cardTexture->setPixels(32, 32, std::move(rgba));
        const SpritePtr card = Sprite::fromTexture(cardTexture, glm::vec4(8.0f));
        struct Shape {
            SpritePtr sprite;
            glm::vec2 size;
            glm::vec4 color;
        };
        const Shape shapes[] = {{pill, {48, 48}, {1, 0.3f, 0.2f, 0.6f}},
                                {pill, {260, 48}, {0.9f, 0.8f, 0.1f, 0.6f}},
                                {card, {300, 180}, {1, 0.5f, 0.9f, 1}},
                                {pill, {260, 48}, {0.8f, 0.2f, 0.9f, 0.8f}}};
        float y = 120;
        for (const Shape& s : shapes) {
            SceneObject* o = engine.createObject("Shape", canvas);
            rectOf(*o).place({0, 0}, {0, 0}, {200.0f, y}, s.size);
            auto* image = o->addComponent<Image>();
            image->setSprite(s.sprite);
            image->setType(ImageType::Sliced);
            image->setColor(s.color);
            images.push_back(image);
            y += s.size.y + 40;
        }
    }
    std::vector<Image*> images;
};

TEST_F(SlicedPictureGLTest, PicturesLookAsSlicesStillMovedAndResized) {
    frame();  // drawn slice by slice: the rectangles were only just set
    size_t before = render::GlyphAtlas::shared().glyphCount();
    auto [still, stillPlain] = both();
    EXPECT_EQ(still.calls, 1) << "every image from one atlas page";
    // Three sizes, three pictures (the fourth image shares the second's).
    EXPECT_EQ(render::GlyphAtlas::shared().glyphCount(), before + 3);
    GraphicMesh scratch;
    EXPECT_EQ(images[1]->atlasMesh(scratch, 1.0f).vertices.size(), 4u) << "one quad";
    Difference d = compare(still, stillPlain);
    EXPECT_GT(d.inked, 40000);
    EXPECT_LE(d.worst, 2) << "on whole pixels, only rounding";

    // Moved by fractions of a pixel, as a flying comment is.
    for (Image* image : images) {
        glm::vec3 p = image->transform().localPosition();
        image->transform().setLocalPosition(p + glm::vec3(0.37f, 0.61f, 0));
    }
    auto [moved, movedPlain] = both();
    d = compare(moved, movedPlain);
    EXPECT_LT(d.mean, 1.0) << "only the edges filtered twice";
    EXPECT_GT(compare(moved, still).worst, 0);

    // A new size shows at once (by slices this frame, its picture from the next).
    rectOf(images[1]->object()).setSizeDelta({400, 48});
    auto [resized, resizedPlain] = both();
    EXPECT_LT(compare(resized, resizedPlain).mean, 1.0);
    EXPECT_GT(compare(resized, moved).worst, 100) << "the old size's picture left on screen";
    auto [later, laterPlain] = both();
    EXPECT_LT(compare(later, laterPlain).mean, 1.0);
    EXPECT_EQ(images[1]->atlasMesh(scratch, 1.0f).vertices.size(), 4u);
    EXPECT_EQ(later.calls, 1);
}

}  // namespace
}  // namespace vyrtest
