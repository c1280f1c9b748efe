#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/GlyphAtlas.h"

namespace engine::ui {

float Text::preferredWidth() const {
    return float(render::TextRasterizer::shared().measureWidth(text_, int(std::lround(fontSize_)), weight()));
}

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

bool Text::layoutCurrent(int pixels, int wrapPx) {
    if (!laidOut_ || layoutText_ != text_ || layoutPixels_ != pixels || layoutWrap_ != wrapPx || layoutBold_ != bold_)
        return false;
    render::GlyphAtlas& atlas = render::GlyphAtlas::shared();
    for (const PageUse& p : pages_)
        if (!atlas.page(p.page, p.generation)) return false;
    for (const PageUse& p : pages_) atlas.touch(p.page);
    return true;
}

void Text::relayout(int pixels, int wrapPx) {
    render::TextLayout lay = render::TextRasterizer::shared().layout(text_, pixels, wrapPx, weight());
    missing_ = lay.missingGlyphs;
    if (missing_ > 0 && !warned_) {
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
        if (g.page < 0) continue;
        quads_.push_back({g.page, c.x + g.offsetX, c.baseline + g.offsetY, g.width, g.height, g.uvMin, g.uvMax});
        bool known = false;
        for (const PageUse& p : pages_) known = known || (p.page == g.page && p.generation == g.generation);
        if (!known) pages_.push_back({g.page, g.generation});
    }
    // Grouped by page so a label spanning pages draws in one run per page.
    std::stable_sort(quads_.begin(), quads_.end(),
                     [](const GlyphQuad& a, const GlyphQuad& b) { return a.page < b.page; });
    layoutWidth_ = lay.lineCount ? std::max(lay.width, 1) : 0;
    layoutHeight_ = std::max(lay.height, 1);
    laidOut_ = true;
    ++layoutVersion_;
    layoutText_ = text_;
    layoutPixels_ = pixels;
    layoutWrap_ = wrapPx;
    layoutBold_ = bold_;
}

void Text::buildMesh(float x, float top, float ppu, const glm::vec4& color) {
    uint64_t version = mesh_.version;
    mesh_.clear();
    mesh_.version = version + 1;
    render::GlyphAtlas& atlas = render::GlyphAtlas::shared();
    for (const PageUse& p : pages_) {
        GraphicMesh::Run run{uint32_t(mesh_.indices.size()), 0, atlas.page(p.page, p.generation)};
        for (const GlyphQuad& q : quads_) {
            if (q.page != p.page) continue;
            glm::vec2 mn{x + q.x / ppu, top - (q.y + q.height) / ppu};
            glm::vec2 mx{x + (q.x + q.width) / ppu, top - q.y / ppu};
            mesh_.addQuad(mn, mx, q.uvMin, q.uvMax, color);
        }
        run.indexCount = uint32_t(mesh_.indices.size()) - run.firstIndex;
        mesh_.runs.push_back(run);
    }
    if (mesh_.runs.size() == 1) {
        mesh_.texture = mesh_.runs.front().texture;
        mesh_.runs.clear();
    }
}

bool Text::updateMesh(float ppu) {
    if (text_.empty() || fontSize_ <= 0) return false;
    Rect r = rectTransform().rect();
    int pixels = std::max(1, int(std::lround(fontSize_ * ppu)));
    int wrapPx = wrap_ ? std::max(1, int(r.width * ppu)) : 0;
    if (!layoutCurrent(pixels, wrapPx)) relayout(pixels, wrapPx);
    if (layoutWidth_ == 0 || quads_.empty()) return false;
    float w = layoutWidth_ / ppu, h = layoutHeight_ / ppu;
    int a = int(alignment_);
    int col = a % 3, row = a / 3;
    float x = col == 0 ? r.x : col == 1 ? r.x + (r.width - w) * 0.5f : r.x + r.width - w;
    float y = row == 0 ? r.y + r.height - h : row == 1 ? r.y + (r.height - h) * 0.5f : r.y;
    // Whole pixels keep glyph edges crisp on screen-space canvases.
    x = std::round(x * ppu) / ppu;
    y = std::round(y * ppu) / ppu;
    glm::vec4 color = drawColor();
    if (meshVersion_ != layoutVersion_ || meshOrigin_ != glm::vec2(x, y) || meshPpu_ != ppu || meshColor_ != color) {
        buildMesh(x, y + h, ppu, color);
        meshVersion_ = layoutVersion_;
        meshOrigin_ = {x, y};
        meshPpu_ = ppu;
        meshColor_ = color;
    }
    return true;
}

const GraphicMesh& Text::mesh(GraphicMesh& scratch, float ppu) {
    return updateMesh(ppu > 0 ? ppu : 1.0f) ? mesh_ : scratch;
}

void Text::populate(GraphicMesh& mesh, float ppu) {
    if (!updateMesh(ppu > 0 ? ppu : 1.0f)) return;
    mesh.vertices = mesh_.vertices;
    mesh.indices = mesh_.indices;
    mesh.texture = mesh_.texture;
    mesh.runs = mesh_.runs;
}

}  // namespace engine::ui
