/*
 * Lays a string out into glyph quads on the shared atlas and turns them into a mesh in canvas
 * units, caching each stage. mesh and populate go through updateMesh, which calls relayout when
 * the text inputs or atlas pages changed and buildMesh when the layout, origin, scale or colour
 * did. atlasMesh first tries to draw the string as a single picture quad, and falls back to mesh.
 * Page generations tell whether cached atlas coordinates still hold.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/GlyphAtlas.h"

namespace engine::ui {

// Measured at the font size rounded to whole pixels, as if one canvas unit were one pixel, so it
// does not depend on the screen scale.
float Text::preferredWidth() const {
    return float(render::TextRasterizer::shared().measureWidth(text_, int(std::lround(fontSize_)), weight()));
}

// Counts newline characters only: lines made by wrapping are not included, and an empty text is
// one line high.
float Text::preferredHeight() const {
    int lines = 1;
    for (char c : text_) lines += c == '\n';
    return float(lines * render::TextRasterizer::shared().lineHeight(int(std::lround(fontSize_)), weight()));
}

float Text::widthOfPrefix(size_t bytes) const {
    bytes = std::min(bytes, text_.size());
    return float(render::TextRasterizer::shared().measureWidth(std::string_view(text_).substr(0, bytes),
                                                               int(std::lround(fontSize_)), weight()));
}

// Covers only what shapes the layout. Colour and alignment are left out because they affect the
// mesh alone, which updateMesh checks for itself.
bool Text::keyCurrent(int pixels, int wrapPx) const {
    return laidOut_ && layoutText_ == text_ && layoutPixels_ == pixels && layoutWrap_ == wrapPx && layoutBold_ == bold_;
}

bool Text::glyphPagesCurrent() const {
    render::GlyphAtlas& atlas = render::GlyphAtlas::shared();
    for (const PageUse& p : pages_)
        if (!atlas.page(p.page, p.generation)) return false;
    return true;
}

bool Text::layoutCurrent(int pixels, int wrapPx) {
    if (!keyCurrent(pixels, wrapPx) || !glyphPagesCurrent()) return false;
    render::GlyphAtlas& atlas = render::GlyphAtlas::shared();
    // A reused layout asks the atlas for no glyphs, so the pages it draws from are touched here
    // instead.
    for (const PageUse& p : pages_) atlas.touch(p.page);
    return true;
}

void Text::relayout(int pixels, int wrapPx) {
    // Must be read before the layout fields are overwritten below; it tells a new string from the
    // same one laid out again because a page went.
    const bool sameString = keyCurrent(pixels, wrapPx);
    render::TextLayout lay = render::TextRasterizer::shared().layout(text_, pixels, wrapPx, weight());
    missing_ = lay.missingGlyphs;
    if (missing_ > 0 && !warned_) {
        // Never reset, so a label warns once, however often its text changes.
        warned_ = true;
        Log::warning("Text==>" + object().name() + ": " + std::to_string(missing_) +
                     " characters have no font and are left out");
    }
    quads_.clear();
    pages_.clear();
    render::GlyphAtlas& atlas = render::GlyphAtlas::shared();
    std::string_view text(text_);
    for (const render::PlacedCluster& c : lay.clusters) {
        const render::AtlasGlyph& g = atlas.glyph(text.substr(c.begin, c.end - c.begin), c.font, pixels, weight());
        // A negative page means the glyph has no place on the atlas, so it gets no quad.
        if (g.page < 0) continue;
        quads_.push_back({g.page, c.x + g.offsetX, c.baseline + g.offsetY, g.width, g.height, g.uvMin, g.uvMax});
        bool known = false;
        for (const PageUse& p : pages_) known = known || (p.page == g.page && p.generation == g.generation);
        if (!known) pages_.push_back({g.page, g.generation});
    }
    // Grouped by page so a label spanning pages draws in one run per page.
    std::stable_sort(quads_.begin(), quads_.end(),
                     [](const GlyphQuad& a, const GlyphQuad& b) { return a.page < b.page; });
    // Starts inside out so the first quad sets all four edges. Without quads the box stays
    // inverted; pictureCurrent asks for at least two before it uses the box to compose.
    inkX0_ = inkY0_ = 1 << 30;
    inkX1_ = inkY1_ = -(1 << 30);
    for (const GlyphQuad& q : quads_) {
        inkX0_ = std::min(inkX0_, q.x);
        inkY0_ = std::min(inkY0_, q.y);
        inkX1_ = std::max(inkX1_, q.x + q.width);
        inkY1_ = std::max(inkY1_, q.y + q.height);
    }
    if (!sameString) {
        // Laid out again only because a page went: the string is as steady as before.
        stableSince_ = atlas.frame();
        hasPicture_ = false;
        // The key holds the weight, pixel size and wrap width as well as the text, so labels share
        // a picture only when their layouts have the same inputs.
        pictureKey_.assign(1, '\xFE');  // no glyph or image key starts so
        pictureKey_.push_back(char(bold_ ? 1 : 0));
        for (int v : {pixels, wrapPx}) pictureKey_.append(reinterpret_cast<const char*>(&v), sizeof v);
        pictureKey_.append(text_);
    }
    // Zero width marks a layout without lines, which updateMesh reports as nothing to draw.
    layoutWidth_ = lay.lineCount ? std::max(lay.width, 1) : 0;
    layoutHeight_ = std::max(lay.height, 1);
    laidOut_ = true;
    // A new version makes updateMesh rebuild the mesh and lets pictureCurrent retry a placement
    // that failed for the old layout.
    ++layoutVersion_;
    layoutText_ = text_;
    layoutPixels_ = pixels;
    layoutWrap_ = wrapPx;
    layoutBold_ = bold_;
}

void Text::buildMesh(float x, float top, float ppu, const glm::vec4& color) {
    uint64_t version = mesh_.version;
    mesh_.clear();
    // The version is carried across clear() and raised, so each rebuild can be told from the last.
    mesh_.version = version + 1;
    render::GlyphAtlas& atlas = render::GlyphAtlas::shared();
    for (const PageUse& p : pages_) {
        GraphicMesh::Run run{uint32_t(mesh_.indices.size()), 0, atlas.page(p.page, p.generation)};
        for (const GlyphQuad& q : quads_) {
            if (q.page != p.page) continue;
            // Layout pixels run down from the top while canvas y runs up, hence the subtraction.
            // With ppu 2, top 100, q.y 4 and height 20, the quad spans y 88 to 98.
            glm::vec2 mn{x + q.x / ppu, top - (q.y + q.height) / ppu};
            glm::vec2 mx{x + (q.x + q.width) / ppu, top - q.y / ppu};
            mesh_.addQuad(mn, mx, q.uvMin, q.uvMax, color);
        }
        run.indexCount = uint32_t(mesh_.indices.size()) - run.firstIndex;
        mesh_.runs.push_back(run);
    }
    // A label on one page needs no runs: it becomes a plain mesh with one texture.
    if (mesh_.runs.size() == 1) {
        mesh_.texture = mesh_.runs.front().texture;
        mesh_.runs.clear();
    }
}

glm::vec2 Text::origin(float ppu) {
    Rect r = rectTransform().rect();
    float w = layoutWidth_ / ppu, h = layoutHeight_ / ppu;
    int a = int(alignment_);
    // The anchors are declared row by row, three to a row: MiddleRight is 5, giving column 2 and
    // row 1.
    int col = a % 3, row = a / 3;
    float x = col == 0 ? r.x : col == 1 ? r.x + (r.width - w) * 0.5f : r.x + r.width - w;
    float y = row == 0 ? r.y + r.height - h : row == 1 ? r.y + (r.height - h) * 0.5f : r.y;
    // Whole pixels keep glyph edges crisp on screen-space canvases.
    x = std::round(x * ppu) / ppu;
    // This rounds the bottom edge. h is a whole number of pixels, so the top returned lies on a
    // whole pixel too.
    y = std::round(y * ppu) / ppu;
    return {x, y + h};
}

bool Text::updateMesh(float ppu) {
    if (text_.empty() || fontSize_ <= 0) return false;
    Rect r = rectTransform().rect();
    int pixels = std::max(1, int(std::lround(fontSize_ * ppu)));
    // Zero stands for no wrapping, so a wrapped label in a very narrow rectangle is held at 1.
    int wrapPx = wrap_ ? std::max(1, int(r.width * ppu)) : 0;
    if (!layoutCurrent(pixels, wrapPx)) relayout(pixels, wrapPx);
    if (layoutWidth_ == 0 || quads_.empty()) return false;
    glm::vec2 o = origin(ppu);
    glm::vec4 color = drawColor();
    // When none of these changed, mesh_ keeps its version as well as its contents.
    if (meshVersion_ != layoutVersion_ || meshOrigin_ != o || meshPpu_ != ppu || meshColor_ != color) {
        buildMesh(o.x, o.y, ppu, color);
        meshVersion_ = layoutVersion_;
        meshOrigin_ = o;
        meshPpu_ = ppu;
        meshColor_ = color;
    }
    return true;
}

// Copies the glyphs' alpha from the atlas pages into one buffer the size of the ink box. The pages
// must still be current, which pictureCurrent checks before calling, since their pixels are read
// without a null test.
void Text::composePicture(std::vector<uint8_t>& alpha) const {
    int w = inkX1_ - inkX0_, h = inkY1_ - inkY0_;
    alpha.assign(size_t(w) * h, 0);
    render::GlyphAtlas& atlas = render::GlyphAtlas::shared();
    const int size = atlas.pageSize();
    for (const PageUse& p : pages_) {
        const render::Texture* page = atlas.page(p.page, p.generation);
        const std::vector<uint8_t>& px = page->pixels();
        for (const GlyphQuad& q : quads_) {
            if (q.page != p.page) continue;
            // Texture coordinates back to page pixels: 0.25 on a page 1024 wide is pixel 256.
            int sx = int(std::lround(q.uvMin.x * size)), sy = int(std::lround(q.uvMin.y * size));
            for (int row = 0; row < q.height; ++row) {
                const uint8_t* from = &px[(size_t(sy + row) * size + sx) * 4 + 3];
                uint8_t* to = &alpha[size_t(q.y - inkY0_ + row) * w + (q.x - inkX0_)];
                // Overlapping ink adds up as blending one glyph over the other would.
                for (int col = 0; col < q.width; ++col, from += 4) {
                    int a = to[col], b = *from;
                    // Two alphas of 128 give 256 - 64 = 192, and two of 255 give 255, so the sum
                    // cannot overflow the byte.
                    to[col] = uint8_t(a + b - (a * b + 127) / 255);
                }
            }
        }
    }
}

// Tries the cheapest way first: the picture already held, then one on the atlas under the same
// key, then composing a new one. A string laid out in atlas frame 10 gets its first try in frame
// 11. A single glyph is already one quad and gains nothing.
bool Text::pictureCurrent() {
    render::GlyphAtlas& atlas = render::GlyphAtlas::shared();
    if (hasPicture_ && atlas.page(picture_.page, picture_.generation)) {
        atlas.touch(picture_.page);
        return true;
    }
    hasPicture_ = false;
    // Shown unchanged since an earlier frame, and worth a picture.
    if (atlas.frame() <= stableSince_ || quads_.size() < 2 || pictureTriedFor_ == layoutVersion_) return false;
    if (const render::AtlasGlyph* g = atlas.findText(pictureKey_)) {
        picture_ = *g;
        hasPicture_ = true;
        return true;
    }
    int w = inkX1_ - inkX0_, h = inkY1_ - inkY0_;
    if (!render::GlyphAtlas::takesText(w, h, atlas.pageSize()) || !glyphPagesCurrent()) {
        // Remembered so the same layout does not repeat a failed attempt every frame.
        pictureTriedFor_ = layoutVersion_;
        return false;
    }
    std::vector<uint8_t> alpha;
    composePicture(alpha);
    const render::AtlasGlyph& g = atlas.placeText(pictureKey_, w, h, alpha);
    if (g.page < 0) {
        pictureTriedFor_ = layoutVersion_;
        return false;
    }
    picture_ = g;
    hasPicture_ = true;
    return true;
}

// When there is nothing to draw, the caller's scratch mesh is returned as it came. A scale of zero
// or less counts as 1.
const GraphicMesh& Text::mesh(GraphicMesh& scratch, float ppu) {
    return updateMesh(ppu > 0 ? ppu : 1.0f) ? mesh_ : scratch;
}

const GraphicMesh& Text::atlasMesh(GraphicMesh& scratch, float ppu) {
    ppu = ppu > 0 ? ppu : 1.0f;
    if (text_.empty() || fontSize_ <= 0) return scratch;
    Rect r = rectTransform().rect();
    int pixels = std::max(1, int(std::lround(fontSize_ * ppu)));
    int wrapPx = wrap_ ? std::max(1, int(r.width * ppu)) : 0;
    // No layout is made here: a changed string goes to mesh, which lays it out, and can get its
    // picture on a later call.
    if (!keyCurrent(pixels, wrapPx) || !pictureCurrent()) return mesh(scratch, ppu);
    glm::vec2 o = origin(ppu);
    glm::vec4 color = drawColor();
    const render::Texture* page = render::GlyphAtlas::shared().page(picture_.page, picture_.generation);
    // The page and coordinates are compared too, because the picture can be placed anew elsewhere
    // while the label itself stays the same.
    if (pictureOrigin_ != o || picturePpu_ != ppu || pictureColor_ != color || picturePage_ != page ||
        pictureUv_ != picture_.uvMin || pictureMesh_.vertices.empty()) {
        uint64_t version = pictureMesh_.version;
        pictureMesh_.clear();
        pictureMesh_.version = version + 1;
        // One quad covers the whole ink box; the lower edge comes from inkY1_ because layout y
        // runs down.
        glm::vec2 mn{o.x + inkX0_ / ppu, o.y - inkY1_ / ppu};
        glm::vec2 mx{o.x + inkX1_ / ppu, o.y - inkY0_ / ppu};
        pictureMesh_.addQuad(mn, mx, picture_.uvMin, picture_.uvMax, color);
        pictureMesh_.texture = page;
        pictureOrigin_ = o;
        picturePpu_ = ppu;
        pictureColor_ = color;
        picturePage_ = page;
        pictureUv_ = picture_.uvMin;
    }
    return pictureMesh_;
}

// Copies the cached mesh into the caller's but leaves the caller's version alone; with nothing to
// draw, the target is not touched.
void Text::populate(GraphicMesh& mesh, float ppu) {
    if (!updateMesh(ppu > 0 ? ppu : 1.0f)) return;
    mesh.vertices = mesh_.vertices;
    mesh.indices = mesh_.indices;
    mesh.texture = mesh_.texture;
    mesh.runs = mesh_.runs;
}

}  // namespace engine::ui
