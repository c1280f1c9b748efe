// Textures, cameras, meshes, text rasterising and the render pass on the
// null renderer.
#include <gmock/gmock.h>

#include <cstdio>
#include <filesystem>

#include "engine/render/Camera.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextRasterizer.h"
#include "engine/render/Texture.h"
#include "scenes/GalleryScene.h"
#include "support/EngineFixture.h"

using namespace engine;
using namespace engine::render;

namespace vyrtest {
namespace {

TEST(Texture, PngRoundTripResizeAndBadData) {
    auto t = Texture::create(4, 2, {10, 20, 30, 255});
    t->mutablePixels()[0] = 200;  // top-left red
    // Writing through mutablePixels is followed by markChanged, which is how a holder of the
    // texture's version learns that the bytes differ.
    t->markChanged();
    std::string path = (std::filesystem::temp_directory_path() / "vyr_texture_test.png").string();
    ASSERT_TRUE(t->savePng(path));
    std::string error;
    auto back = Texture::loadFile(path, &error);
    // Removed before the assertion, because a failed ASSERT leaves the test at once and the file
    // would stay in the temp directory.
    std::filesystem::remove(path);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width(), 4);
    EXPECT_EQ(back->pixel(0, 0), glm::u8vec4(200, 20, 30, 255));
    EXPECT_EQ(back->pixel(3, 1), glm::u8vec4(10, 20, 30, 255));

    uint64_t v = back->version();
    // Doubling 4x2 to 8x4 must give 8 * 4 * 4 = 128 bytes and a newer version. The far corner is
    // checked because its source texels all hold the fill colour, so scaling cannot blend in the
    // edited red.
    back->resize(8, 4);
    EXPECT_EQ(back->width(), 8);
    EXPECT_EQ(back->pixels().size(), 8u * 4 * 4);
    EXPECT_GT(back->version(), v);
    EXPECT_EQ(back->pixel(7, 3), glm::u8vec4(10, 20, 30, 255));

    const uint8_t junk[] = {1, 2, 3, 4, 5};
    EXPECT_FALSE(Texture::decode(junk, sizeof junk, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(Texture::loadFile("/nonexistent/picture.png", &error));
    EXPECT_FALSE(Texture::create(0, 5));
}

class CameraTest : public EngineTest {
protected:
    // The position and the 30 degree turn are both non-zero, so a conversion that forgets either
    // part of the transform fails. The centre of the 1600x900 screen is (800, 450).
    Camera* camera() {
        SceneObject* o = engine.createObject("Cam");
        o->transform().setPosition({1, 2, 3});
        o->transform().setEulerAngles({0, 30, 0});
        auto* c = o->addComponent<Camera>();
        c->setScreenSize({1600, 900});
        return c;
    }
};

TEST_F(CameraTest, ScreenAndWorldConvertBothWaysAndRaysStartAtTheCamera) {
    Camera* c = camera();
    glm::vec3 world = c->transform().position() + c->transform().forward() * 10.0f;
    glm::vec3 s = c->worldToScreenPoint(world);
    EXPECT_NEAR(s.x, 800, 1e-2);
    EXPECT_NEAR(s.y, 450, 1e-2);
    // Screen z is the distance in front of the camera in world units, not a 0 to 1 depth value:
    // the point was placed 10 ahead, so 10 comes back.
    EXPECT_NEAR(s.z, 10, 1e-3);
    // Two points near opposite corners and at different depths, so a swapped axis or a depth that
    // is ignored shows up in the round trip.
    for (glm::vec3 p : {glm::vec3(100, 700, 28), glm::vec3(1500, 20, 5)}) {
        glm::vec3 w = c->screenToWorldPoint(p);
        glm::vec3 back = c->worldToScreenPoint(w);
        EXPECT_NEAR(back.x, p.x, 1e-2);
        EXPECT_NEAR(back.y, p.y, 1e-2);
        EXPECT_NEAR(back.z, p.z, 1e-3);
    }
    Ray centre = c->screenPointToRay({800, 450});
    EXPECT_NEAR(glm::distance(centre.origin, glm::vec3(1, 2, 3)), 0, 1e-5);
    EXPECT_NEAR(glm::dot(centre.direction, c->transform().forward()), 1, 1e-5);
    // Right of centre on screen is right in the world.
    EXPECT_GT(glm::dot(c->screenPointToRay({1500, 450}).direction, c->transform().right()), 0.1f);
}

TEST_F(CameraTest, EyeProjectionsDifferAndCanBeReplaced) {
    Camera* c = camera();
    // Both defaults are kept by value before the override, so the right eye can be shown untouched
    // and the left eye restored after the reset.
    glm::mat4 l = c->stereoProjectionMatrix(Eye::Left), r = c->stereoProjectionMatrix(Eye::Right);
    EXPECT_NE(l, r);
    EXPECT_NE(c->stereoViewMatrix(Eye::Left), c->stereoViewMatrix(Eye::Right));
    glm::mat4 custom(2.0f);
    c->setStereoProjectionMatrix(Eye::Left, custom);
    EXPECT_EQ(c->stereoProjectionMatrix(Eye::Left), custom);
    EXPECT_EQ(c->stereoProjectionMatrix(Eye::Right), r);
    c->resetStereoProjectionMatrices();
    EXPECT_EQ(c->stereoProjectionMatrix(Eye::Left), l);

    c->setCullingMask(1u << 8);
    EXPECT_TRUE(c->seesLayer(8));
    EXPECT_FALSE(c->seesLayer(0));
    // Layer 40 lies outside a 32-bit mask. A shift that wraps its count would test bit 40 - 32 =
    // 8, which is set here, and wrongly answer true.
    EXPECT_FALSE(c->seesLayer(40));
}

TEST(Mesh, SphereSurroundsTheCentreAndMapsTheWholePicture) {
    auto m = Mesh::insideOutSphere(50, 16, 8);
    // The bounds start at the opposite ends, minimum at 1 and maximum at 0, so they reach 0 and 1
    // only if some vertex really has those values.
    glm::vec2 uvMin(1), uvMax(0);
    for (const Vertex& v : m->vertices) {
        EXPECT_NEAR(glm::length(v.position), 50, 1e-3);
        uvMin = glm::min(uvMin, v.uv);
        uvMax = glm::max(uvMax, v.uv);
    }
    EXPECT_EQ(uvMin, glm::vec2(0));
    EXPECT_EQ(uvMax, glm::vec2(1));
    // The picture's centre lies straight ahead (+Z) and its seam behind;
    // looking down +Z from inside, u grows to the right (+X), so pictures read unmirrored.
    auto at = [&](float u) -> const Vertex* {
        // Searches the equator row, v = 0.5, for a column with the given u, and gives null if
        // there is none. The ASSERT below must therefore come before the results are dereferenced.
        for (const Vertex& v : m->vertices)
            if (std::fabs(v.uv.y - 0.5f) < 1e-6f && std::fabs(v.uv.x - u) < 1e-6f) return &v;
        return nullptr;
    };
    ASSERT_TRUE(at(0.5f) && at(0.5f + 1.0f / 16) && at(0.0f));
    EXPECT_NEAR(at(0.5f)->position.z, 50, 1e-3);
    // One column is 1/16 of the picture, so this is the vertex at u = 0.5625, the next one after
    // the centre.
    EXPECT_GT(at(0.5f + 1.0f / 16)->position.x, 0);
    EXPECT_NEAR(at(0.0f)->position.z, -50, 1e-3);
    // 16 columns by 8 rows, two triangles of three indices per cell: 768. The cells touching the
    // poles count in full too.
    EXPECT_EQ(m->indices.size(), size_t(16 * 8 * 6));
}

// Counts its calls and writes a marker colour, to show the chain's order.
class MarkEffect : public ImageEffect {
public:
    int calls = 0;
    void onRenderImage(Texture& src, Texture& dst, Renderer& r) override {
        ++calls;
        // The source is passed on unchanged. Without this copy dst would not receive the camera's
        // picture, and the blit is also one of the two the test counts.
        r.blit(src, &dst);
    }
};

TEST_F(CameraTest, CameraRendersIntoItsTargetThroughItsImageEffects) {
    // The window size differs from the 64x32 target, so the pixelSize check shows that the target
    // decides the camera's size.
    NullRenderer renderer({640, 360});
    RenderSystem rs(engine, renderer);
    Camera* c = camera();
    auto target = Texture::createRenderTarget(64, 32);
    c->setTargetTexture(target);
    c->setBackgroundColor({1, 0, 0, 1});
    auto* fx = c->object().addComponent<MarkEffect>();
    SceneObject* sphere = engine.createObject("Sphere");
    auto* mr = sphere->addComponent<MeshRenderer>();
    mr->setMesh(Mesh::insideOutSphere(10, 8, 4));
    tick();
    EXPECT_EQ(fx->calls, 1);
    EXPECT_EQ(renderer.stats().blits, 2);  // effect, then to the target
    EXPECT_EQ(target->pixel(10, 10), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(c->pixelSize(), glm::ivec2(64, 32));
    EXPECT_GT(renderer.stats().triangles, 0);

    c->setCullingMask(1u << 3);  // the sphere is on layer 0
    // The triangle count keeps running across frames, so an unchanged total means the second frame
    // drew none.
    long before = renderer.stats().triangles;
    tick();
    EXPECT_EQ(renderer.stats().triangles, before);
}

TEST(TextRasterizer, EveryUiLanguageHasItsGlyphs) {
    TextRasterizer& tr = TextRasterizer::shared();
    ASSERT_TRUE(tr.available());
    EXPECT_EQ(tr.chain(FontWeight::Regular).front().faceIndex, 2);
    int n = 0;
    const scenes::LanguageSample* samples = scenes::GalleryLanguageSamples(n);
    ASSERT_EQ(n, 8);
    for (int i = 0; i < n; ++i) {
        // Coverage is asked for separately from rendering, so a failure names the code points
        // without a font and the language they belong to.
        EXPECT_THAT(tr.uncovered(samples[i].sentence), ::testing::IsEmpty()) << samples[i].code;
        RasterText r = tr.render(samples[i].sentence, 24);
        EXPECT_EQ(r.missingGlyphs, 0) << samples[i].code;
        EXPECT_GT(r.width, 100) << samples[i].code;
    }
}

TEST(TextRasterizer, WrapsAtSpacesAndBetweenIdeographsAndLeavesOutUnknownCharacters) {
    TextRasterizer& tr = TextRasterizer::shared();
    int full = tr.measureWidth("alpha beta gamma delta", 24);
    // 60% of the one-line width is too narrow for all four words but leaves room for two on each
    // line.
    RasterText wrapped = tr.render("alpha beta gamma delta", 24, full * 6 / 10);
    EXPECT_EQ(wrapped.lineCount, 2);
    EXPECT_LE(wrapped.width, full * 6 / 10);
    // Eleven ideographs without a space, in a width of 96 pixels that holds about four at size 24,
    // so at least three lines are needed.
    RasterText cjk = tr.render("欢迎回来今天想看点什么", 24, 24 * 4);
    EXPECT_GE(cjk.lineCount, 3);
    RasterText lines = tr.render("one\ntwo", 24);
    EXPECT_EQ(lines.lineCount, 2);

    // A code point no font has: counted, not drawn as a box.
    std::string unknown =
        "A\xF4\x8F\xBF\xBD"
        "B";  // U+10FFFD
    // The literal above is split before B because B is a hex digit and would otherwise be read as
    // part of the last escape.
    EXPECT_THAT(tr.uncovered(unknown), ::testing::ElementsAre(0x10FFFDu));
    EXPECT_EQ(tr.render(unknown, 24).missingGlyphs, 1);
    EXPECT_EQ(tr.measureWidth(unknown, 24), tr.measureWidth("AB", 24));
    // Malformed UTF-8 does not run past the end.
    EXPECT_GE(tr.render("\xE4\xB8", 24).missingGlyphs, 0);
}

TEST(GlyphAtlas, SmallSteadyImagesGoOnAPageWithTheirEdgesRepeated) {
    GlyphAtlas atlas(64, 1);
    std::vector<uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255};
    auto steady = Texture::fromPixels(2, 2, px);
    // The same pixels as the steady image, so only being changed or its filter can keep a copy off
    // the page.
    auto changing = Texture::fromPixels(2, 2, px);
    auto sharp = Texture::fromPixels(2, 2, px);
    sharp->setFilter(TextureFilter::Nearest);
    auto big = Texture::create(200, 20, {1, 2, 3, 255});

    // The first sight of an image only notes it.
    EXPECT_EQ(atlas.image(*steady).page, -1);
    for (int frame = 0; frame < 3; ++frame) {
        atlas.nextFrame();
        // A new version before every request means the atlas never sees the same content in two
        // frames.
        changing->markChanged();
        EXPECT_EQ(atlas.image(*changing).page, -1) << "an image changing every frame stays off the atlas";
    }
    EXPECT_EQ(atlas.image(*sharp).page, -1);
    EXPECT_EQ(atlas.image(*big).page, -1);

    // Noted before the loop and unchanged since, so this later request gets a place on a page.
    AtlasGlyph g = atlas.image(*steady);
    const Texture* page = atlas.page(g.page, g.generation);
    ASSERT_NE(page, nullptr);
    // uvMin lies on a texel edge, so scaling by the page side of 64 and rounding recovers the
    // texel: 0.046875 gives 3.
    int x = int(std::lround(g.uvMin.x * 64)), y = int(std::lround(g.uvMin.y * 64));
    // The rectangle covers the image's own 2x2 texels. The repeated border lies outside it, so
    // that linear filtering at an edge does not blend in a neighbour.
    EXPECT_EQ(glm::vec2(g.uvMax - g.uvMin) * 64.0f, glm::vec2(2, 2));
    EXPECT_EQ(page->pixel(x, y), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(page->pixel(x + 1, y + 1), glm::u8vec4(255, 255, 0, 255));
    EXPECT_EQ(page->pixel(x - 1, y - 1), glm::u8vec4(255, 0, 0, 255));  // corner repeated
    EXPECT_EQ(page->pixel(x + 2, y), glm::u8vec4(0, 255, 0, 255));      // right edge repeated

    // A white texel for plain rectangles, on the same page.
    GlyphAtlas::White w = atlas.white(page);
    EXPECT_EQ(w.page, page);
    // Truncated rather than rounded, to find the texel that contains the point: 5.5 belongs to
    // texel 5.
    EXPECT_EQ(page->pixel(int(w.uv.x * 64), int(w.uv.y * 64)), glm::u8vec4(255, 255, 255, 255));

    // A changed image is copied again; the old copy's place is not reused meanwhile.
    steady->mutablePixels()[0] = 7;
    steady->markChanged();
    atlas.nextFrame();
    // The new version counts as a first sight again, so the image is off the atlas for this frame
    // and copied in the next.
    EXPECT_EQ(atlas.image(*steady).page, -1);
    atlas.nextFrame();
    AtlasGlyph again = atlas.image(*steady);
    ASSERT_GE(again.page, 0);
    EXPECT_NE(again.uvMin, g.uvMin);
    EXPECT_EQ(atlas.page(again.page, again.generation)
                  ->pixel(int(std::lround(again.uvMin.x * 64)), int(std::lround(again.uvMin.y * 64))),
              glm::u8vec4(7, 0, 0, 255));
}

}  // namespace
}  // namespace vyrtest
