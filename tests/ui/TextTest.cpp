// Labels on the shared glyph atlas: placement inside their rectangle, font
// fallback, and atlas pages that stay bounded and correct while labels
// change their text every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "UiFixture.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/TextRasterizer.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;

namespace vyrtest {
namespace {

std::string utf8(uint32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += char(cp);
    } else if (cp < 0x800) {
        s += char(0xC0 | (cp >> 6));
        s += char(0x80 | (cp & 0x3F));
    } else {
        s += char(0xE0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
    return s;
}

// Distinct ideographs, n of them starting at the index'th of the block.
std::string ideographs(int index, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += utf8(0x4E00 + uint32_t(index + i) % 0x5000);
    return s;
}

struct Box {
    glm::vec2 min{1e9f}, max{-1e9f};
};
Box bounds(const GraphicMesh& m) {
    Box b;
    for (const render::Vertex& v : m.vertices) {
        b.min = glm::min(b.min, glm::vec2(v.position));
        b.max = glm::max(b.max, glm::vec2(v.position));
    }
    return b;
}

class TextTest : public UiTest {
protected:
    Text* label(const std::string& name, const std::string& text, float size, glm::vec2 pos = {100, 100},
                glm::vec2 box = {600, 200}) {
        SceneObject* o = this->box(canvas, name, pos, box);
        Text* t = o->addComponent<Text>();
        t->setText(text);
        t->setFontSize(size);
        return t;
    }

    // Every glyph quad of the label shows, on its atlas page, exactly the
    // ink the rasterizer makes for that cluster now. Single-line labels:
    // quads in order of their left edges are the clusters in order.
    void expectGlyphsMatchTheirClusters(Text& t) {
        SCOPED_TRACE(t.text());
        GraphicMesh m;
        t.populate(m, 1.0f);
        std::vector<GraphicMesh::Run> runs = m.runs;
        if (runs.empty()) runs.push_back({0, uint32_t(m.indices.size()), m.texture});
        struct Quad {
            float left;
            glm::vec2 uvTopLeft;
            const render::Texture* page;
        };
        std::vector<Quad> quads;
        for (const GraphicMesh::Run& run : runs)
            for (uint32_t i = run.firstIndex; i < run.firstIndex + run.indexCount; i += 6) {
                const render::Vertex& topLeft = m.vertices[m.indices[i] + 3];
                quads.push_back({topLeft.position.x, topLeft.uv, run.texture});
            }
        std::stable_sort(quads.begin(), quads.end(), [](const Quad& a, const Quad& b) { return a.left < b.left; });

        render::TextRasterizer& tr = render::TextRasterizer::shared();
        render::TextLayout lay = tr.layout(t.text(), int(t.fontSize()), 0, render::FontWeight::Regular);
        size_t quad = 0;
        for (const render::PlacedCluster& c : lay.clusters) {
            render::GlyphBitmap g = tr.rasterize(std::string_view(t.text()).substr(c.begin, c.end - c.begin), c.font,
                                                 int(t.fontSize()));
            if (g.width == 0) continue;
            ASSERT_LT(quad, quads.size());
            const render::Texture* page = quads[quad].page;
            ASSERT_NE(page, nullptr);
            int px = int(std::lround(quads[quad].uvTopLeft.x * page->width()));
            int py = int(std::lround(quads[quad].uvTopLeft.y * page->height()));
            int wrong = 0;
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x)
                    wrong += page->pixel(px + x, py + y).a != g.alpha[size_t(y) * g.width + x];
            EXPECT_EQ(wrong, 0) << "cluster at byte " << c.begin;
            ++quad;
        }
        EXPECT_EQ(quad, quads.size());
    }
};

TEST_F(TextTest, AlignmentPlacesTheInkInsideTheRectangle) {
    struct Case {
        TextAnchor anchor;
        int col, row;  // 0 left/top, 1 centre, 2 right/bottom
    } cases[] = {{TextAnchor::UpperLeft, 0, 0},    {TextAnchor::UpperCenter, 1, 0}, {TextAnchor::MiddleLeft, 0, 1},
                 {TextAnchor::MiddleCenter, 1, 1}, {TextAnchor::LowerRight, 2, 2},  {TextAnchor::LowerCenter, 1, 2}};
    Text* t = label("Label", "Hello 世界", 40, {100, 100}, {600, 200});
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.anchor));
        t->setAlignment(c.anchor);
        GraphicMesh m;
        t->populate(m, 1.0f);
        Box b = bounds(m);
        Rect r = t->rectTransform().rect();
        float width = t->preferredWidth(), height = t->preferredHeight();
        float left = c.col == 0 ? r.x : c.col == 1 ? r.x + (r.width - width) / 2 : r.x + r.width - width;
        float top = c.row == 0 ? r.y + r.height : c.row == 1 ? r.y + (r.height + height) / 2 : r.y + height;
        // Within side bearings and the whole-pixel snap.
        EXPECT_NEAR(b.min.x, left, 6);
        EXPECT_NEAR(b.max.x, left + width, 6);
        // Ink sits inside the line: below its top, above its bottom.
        EXPECT_LE(b.max.y, top + 1);
        EXPECT_GE(b.min.y, top - height - 1);
        EXPECT_GT(b.max.y - b.min.y, 40 * 0.6f);
    }
}

TEST_F(TextTest, WrappingMakesMoreLinesAndStaysInTheWidth) {
    Text* t = label("Label", "alpha beta gamma delta epsilon", 30, {0, 0}, {200, 400});
    GraphicMesh oneLine;
    t->populate(oneLine, 1.0f);
    t->setWrap(true);
    GraphicMesh wrapped;
    t->populate(wrapped, 1.0f);
    Box a = bounds(oneLine), b = bounds(wrapped);
    EXPECT_GT(a.max.x - a.min.x, 300);
    EXPECT_LE(b.max.x - b.min.x, 200 + 2);
    EXPECT_GT(b.max.y - b.min.y, 2.5f * t->preferredHeight());
}

TEST_F(TextTest, ClustersTheFirstFontLacksComeFromTheNextAndMarksStayOnTheirBase) {
    // U+10D0 and U+263A are only in the second font; the Vietnamese word
    // puts a combining grave on its base.
    std::string text =
        "A\xE1\x83\x90\xE2\x98\xBA"
        "Cha\xCC\x80o";
    render::TextLayout lay = render::TextRasterizer::shared().layout(text, 32);
    ASSERT_EQ(lay.clusters.size(), 7u);
    EXPECT_EQ(lay.missingGlyphs, 0);
    EXPECT_EQ(lay.clusters[0].font, 0);
    EXPECT_EQ(lay.clusters[1].font, 1);
    EXPECT_EQ(lay.clusters[2].font, 1);
    EXPECT_EQ(lay.clusters[5].end - lay.clusters[5].begin, 3u);  // a + U+0300, one cluster
    for (size_t i = 1; i < lay.clusters.size(); ++i) EXPECT_GT(lay.clusters[i].x, lay.clusters[i - 1].x);
    EXPECT_EQ(lay.width, render::TextRasterizer::shared().measureWidth(text, 32));

    Text* t = label("Fallback", text, 32);
    tick();
    EXPECT_EQ(t->missingGlyphs(), 0);
    expectGlyphsMatchTheirClusters(*t);
}

TEST_F(TextTest, LabelsChangingEveryFrameKeepTheAtlasBoundedAndOthersCorrect) {
    render::GlyphAtlas& atlas = render::GlyphAtlas::shared();
    Text* counter = label("Counter", "", 64, {0, 500});
    // Hidden while its page is the least recently drawn: it comes back to
    // a page that holds other glyphs by then and must be laid out again.
    Text* hidden = label("Hidden", "Welcome 欢迎回来 \xE2\x98\xBA", 40, {0, 700});
    tick();
    hidden->object().setActive(false);
    uint64_t givenBackBefore = atlas.pagesGivenBack();
    size_t maxPages = 0;
    // 4000 distinct 64 px glyphs: several times what the kept pages hold.
    for (int frame = 0; frame < 200; ++frame) {
        counter->setText(ideographs(frame * 20, 20));
        tick();
        maxPages = std::max(maxPages, atlas.pageCount());
    }
    // A frame needing a part of a page holds at most one beyond the kept ones.
    EXPECT_LE(maxPages, size_t(atlas.keptPages()) + 1);
    EXPECT_GE(atlas.pagesGivenBack(), givenBackBefore + 3);
    EXPECT_LT(atlas.glyphCount(), 2500u);
    hidden->object().setActive(true);
    tick();
    expectGlyphsMatchTheirClusters(*hidden);
    expectGlyphsMatchTheirClusters(*counter);
}

TEST_F(TextTest, OneFrameNeedingMoreThanTheKeptPagesDrawsRightAndGivesThemBack) {
    render::GlyphAtlas& atlas = render::GlyphAtlas::shared();
    // 1500 distinct 64 px glyphs in one frame: more than the kept pages hold.
    std::vector<Text*> labels;
    for (int i = 0; i < 50; ++i) labels.push_back(label("L" + std::to_string(i), ideographs(9000 + i * 30, 30), 64));
    tick();
    EXPECT_GT(atlas.pageCount(), size_t(atlas.keptPages()));
    for (Text* t : {labels.front(), labels[25], labels.back()}) {
        expectGlyphsMatchTheirClusters(*t);
    }
    for (Text* t : labels) t->object().setActive(false);
    tick();
    tick();
    EXPECT_LE(atlas.pageCount(), size_t(atlas.keptPages()));
}

// The picture a steady string draws from holds the rasterizer's ink for the
// whole string; when its page is started over, the label makes it again.
TEST_F(TextTest, StringPicturesHoldTheirInkAndComeBackAfterTheirPageGoes) {
    render::GlyphAtlas& atlas = render::GlyphAtlas::shared();
    Text* steady = label("Steady", "欢迎回来 12", 40, {0, 700});
    auto expectPicture = [&] {
        GraphicMesh scratch;
        const GraphicMesh& m = steady->atlasMesh(scratch, 1.0f);
        ASSERT_EQ(m.vertices.size(), 4u) << "one quad";
        ASSERT_NE(m.texture, nullptr);
        glm::vec2 uvLo{1e9f}, uvHi{-1e9f};
        for (const render::Vertex& v : m.vertices) {
            uvLo = glm::min(uvLo, v.uv);
            uvHi = glm::max(uvHi, v.uv);
        }
        const int size = m.texture->width();
        int x0 = int(std::lround(uvLo.x * size)), y0 = int(std::lround(uvLo.y * size));
        int w = int(std::lround(uvHi.x * size)) - x0, h = int(std::lround(uvHi.y * size)) - y0;
        // The whole string rasterised at once, cropped to its ink.
        render::RasterText r = render::TextRasterizer::shared().render(steady->text(), 40);
        int ix0 = r.width, iy0 = r.height, ix1 = 0, iy1 = 0;
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                if (r.rgba[(size_t(y) * r.width + x) * 4 + 3]) {
                    ix0 = std::min(ix0, x), iy0 = std::min(iy0, y);
                    ix1 = std::max(ix1, x + 1), iy1 = std::max(iy1, y + 1);
                }
        ASSERT_EQ(w, ix1 - ix0);
        ASSERT_EQ(h, iy1 - iy0);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                wrong += std::abs(int(m.texture->pixel(x0 + x, y0 + y).a) -
                                  int(r.rgba[(size_t(iy0 + y) * r.width + ix0 + x) * 4 + 3])) > 1;
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(m.texture->pixel(x0 - 1, y0 + h / 2).a, 0) << "a transparent pixel round it";
    };
    tick();
    tick();
    expectPicture();
    steady->object().setActive(false);
    Text* counter = label("Counter", "", 128, {0, 500});
    uint64_t givenBackBefore = atlas.pagesGivenBack();
    for (int frame = 0; frame < 200 && atlas.pagesGivenBack() < givenBackBefore + 5; ++frame) {
        counter->setText(ideographs(frame * 20, 20));
        tick();
    }
    ASSERT_GE(atlas.pagesGivenBack(), givenBackBefore + 5) << "every page given back";
    steady->object().setActive(true);
    tick();
    expectPicture();
    expectGlyphsMatchTheirClusters(*steady);
}

}  // namespace
}  // namespace vyrtest
