/*
 * Packs glyphs, label pictures and small images into shelves on square pages and remembers each by
 * a byte-string key. A lookup that hits marks its page as drawn this frame; a miss asks
 * pageWithRoom for a cell, copies pixels into it and lets claim record the result. The frame stamp
 * decides which page may be reused, and the generation tells holders of old glyphs that their page
 * has moved on. nextFrame must run once per frame, as idleness is judged against its counter.
 */
#include "engine/render/GlyphAtlas.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

namespace engine::render {

namespace {
// One transparent pixel round each glyph keeps filtering from reaching a neighbour.
constexpr int kPad = 1;
// Larger images gain little from sharing a page and would crowd out glyphs.
constexpr int kMaxImage = 128;
}  // namespace

GlyphAtlas& GlyphAtlas::shared() {
    static GlyphAtlas instance(kSharedPageSize, kSharedKeepPages);
    // Built on first use; the reset hook below reaches it through a lambda, so registering the
    // hook does not build it.
    return instance;
}

namespace {
[[maybe_unused]] const bool kGlyphAtlasResets = ProcessState::onReset("GlyphAtlas",
                                                                      [] { GlyphAtlas::shared().reset(); });
}  // namespace

void GlyphAtlas::reset() {
    pages_.clear();
    glyphs_.clear();
    seen_.clear();
    startedOver_ = 0;
}

// At least one page must be kept: with 0, pageWithRoom could neither open a first page nor find
// one to start over. 16 pixels leave room for the white block.
GlyphAtlas::GlyphAtlas(int pageSize, int keepPages)
    : pageSize_(std::max(pageSize, 16)), keepPages_(std::max(keepPages, 1)) {}

GlyphAtlas::~GlyphAtlas() = default;

size_t GlyphAtlas::pageCount() const {
    return size_t(std::count_if(pages_.begin(), pages_.end(), [](const auto& p) { return p != nullptr; }));
}

// Generations are handed out from 1, so a default AtlasGlyph with generation 0 matches no page.
const Texture* GlyphAtlas::page(int index, uint64_t generation) const {
    if (index < 0 || index >= int(pages_.size()) || !pages_[index] || pages_[index]->generation != generation)
        return nullptr;
    return pages_[index]->texture.get();
}

void GlyphAtlas::nextFrame() {
    // Must run before frame_ moves on, or pages drawn in the frame just ended would count as idle.
    // Keeping 1 page at frame 7, with pages last drawn in 7 and 6, closes the second.
    for (size_t i = 0; i < pages_.size() && int(pageCount()) > keepPages_; ++i)
        if (pages_[i] && pages_[i]->lastFrame < frame_) closePage(int(i));
    ++frame_;
    // Pages drawn last frame are on the GPU as they are now: glyphs added
    // from here on upload just their rows.
    for (auto& p : pages_)
        if (p) p->texture->trackRows();
}

// Accepts -1, the page of a cached glyph with nothing to draw.
void GlyphAtlas::touch(int index) {
    if (index >= 0 && index < int(pages_.size()) && pages_[index]) pages_[index]->lastFrame = frame_;
}

// Reserves a w x h cell and gives its corner in x and y, or returns false with the page unchanged.
// The lowest shelf that fits wins, but one much taller than needed is passed over: h = 20 accepts
// shelves of 20 to 27. Otherwise a new shelf exactly h high opens below the last.
bool GlyphAtlas::place(Page& p, int w, int h, int& x, int& y) {
    Shelf* best = nullptr;
    for (Shelf& s : p.shelves)
        if (s.height >= h && s.height <= h + h / 4 + 2 && s.x + w <= pageSize_ && (!best || s.height < best->height))
            best = &s;
    if (!best) {
        if (p.nextShelfY + h > pageSize_ || w > pageSize_) return false;
        p.shelves.push_back({p.nextShelfY, h, 0});
        p.nextShelfY += h;
        best = &p.shelves.back();
    }
    x = best->x;
    y = best->y;
    best->x += w;
    return true;
}

// Called only on an empty page, where place() cannot fail. The colour is already white, so only
// alpha is set; the uv is the middle of the 3 x 3 block, so linear filtering sees only opaque
// white around it.
void GlyphAtlas::reserveWhite(Page& p) {
    int x = 0, y = 0;
    place(p, 3, 3, x, y);
    std::vector<uint8_t>& px = p.texture->mutablePixels();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) px[(size_t(y + row) * pageSize_ + (x + col)) * 4 + 3] = 255;
    p.whiteUv = glm::vec2(x + 1.5f, y + 1.5f) / float(pageSize_);
    p.texture->markChanged();
}

int GlyphAtlas::openPage() {
    auto p = std::make_unique<Page>();
    p->texture = Texture::create(pageSize_, pageSize_, {255, 255, 255, 0});
    p->generation = nextGeneration_++;
    reserveWhite(*p);
    // Fills a closed slot first. Indices of other pages do not shift, and the new generation keeps
    // old glyphs from matching the slot's new page.
    for (size_t i = 0; i < pages_.size(); ++i)
        if (!pages_[i]) {
            pages_[i] = std::move(p);
            return int(i);
        }
    pages_.push_back(std::move(p));
    return int(pages_.size()) - 1;
}

void GlyphAtlas::closePage(int index) {
    // Has to precede the reset, since the keys live in the page.
    for (const std::string& k : pages_[index]->keys) glyphs_.erase(k);
    pages_[index].reset();
    ++closed_;
}

// Empties a page in place, keeping its slot and texture. The shelves must be gone before
// reserveWhite() places its block.
void GlyphAtlas::startOver(int index) {
    Page& p = *pages_[index];
    for (const std::string& k : p.keys) glyphs_.erase(k);
    p.keys.clear();
    p.shelves.clear();
    p.nextShelfY = 0;
    std::vector<uint8_t>& px = p.texture->mutablePixels();
    // Images left colour behind; glyphs need white.
    for (size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = 255, px[i + 3] = 0;
    p.texture->markChanged();
    p.generation = nextGeneration_++;
    reserveWhite(p);
    ++startedOver_;
}

// Returns the page where a cell was reserved, or -1. It may drop other glyphs on the way, so
// iterators and references into glyphs_ from before the call may be dead.
int GlyphAtlas::pageWithRoom(int w, int h, int& x, int& y) {
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i] && place(*pages_[i], w, h, x, y)) return int(i);
    // Full: start over the page drawn longest ago, unless this frame drew
    // it; overflow pages close again once a frame no longer needs them.
    const int hardLimit = keepPages_ * 4;
    // Keeping 1 page gives a limit of 4: while this frame has drawn every page, a second, third
    // and fourth open, and after that the oldest starts over with a warning. An idle page beyond
    // the kept number is closed and the choice made again, so each extra round has one page fewer.
    while (true) {
        int open = int(pageCount());
        int oldest = -1;
        for (size_t i = 0; i < pages_.size(); ++i)
            if (pages_[i] && (oldest < 0 || pages_[i]->lastFrame < pages_[oldest]->lastFrame)) oldest = int(i);
        bool oldestIdle = oldest >= 0 && pages_[oldest]->lastFrame < frame_;
        if (open < keepPages_ || (!oldestIdle && open < hardLimit)) {
            int i = openPage();
            return place(*pages_[i], w, h, x, y) ? i : -1;
        }
        if (oldestIdle && open > keepPages_) {
            closePage(oldest);
            continue;
        }
        if (!oldestIdle) Log::warning("GlyphAtlas==>one frame needs more glyphs than the atlas holds");
        startOver(oldest);
        return place(*pages_[oldest], w, h, x, y) ? oldest : -1;
    }
}

// x and y are the cell's corner, pad included, while w and h are the picture alone: on a 2048
// page, x = 10 and w = 20 give u from 11/2048 to 31/2048. Offsets stay 0 for the caller to fill
// in.
AtlasGlyph GlyphAtlas::claim(int index, const std::string& key, int x, int y, int w, int h) {
    Page& p = *pages_[index];
    p.texture->markRowsChanged(y, y + h + 2 * kPad);
    p.keys.push_back(key);
    p.lastFrame = frame_;
    AtlasGlyph g;
    g.page = index;
    g.generation = p.generation;
    g.width = w;
    g.height = h;
    float s = float(pageSize_);
    g.uvMin = {(x + kPad) / s, (y + kPad) / s};
    g.uvMax = {(x + kPad + w) / s, (y + kPad + h) / s};
    return g;
}

// A repeating image cannot wrap inside a page, and a render target's picture is made on the GPU.
// The pixel count check keeps the copy in image() within the source.
bool GlyphAtlas::takesImage(const Texture& t) {
    return !t.isRenderTarget() && t.wrap() == TextureWrap::Clamp && t.filter() == TextureFilter::Linear &&
           t.width() > 0 && t.height() > 0 && t.width() <= kMaxImage && t.height() <= kMaxImage &&
           t.pixels().size() == size_t(t.width()) * t.height() * 4;
}

const AtlasGlyph& GlyphAtlas::image(const Texture& t) {
    if (!takesImage(t)) return blank_;
    Seen& seen = seen_[t.id()];
    // A new or changed version restarts the wait, so the image is refused for the rest of this
    // frame.
    if (seen.version != t.version()) seen = {t.version(), frame_};
    if (seen.frame == frame_) return blank_;
    // Ends the life of seen, which must not be used below. Each image then waits one more frame
    // before it is found again.
    if (seen_.size() > 4096) seen_.clear();  // ids of textures long gone
    key_.assign(1, '\xFF');                  // no cluster key starts so: weights are 0 and 1
    // With the version in the key, a changed image gets a new entry; the old copy stays until its
    // page is emptied.
    uint64_t id = t.id(), version = t.version();
    key_.append(reinterpret_cast<const char*>(&id), sizeof id);
    key_.append(reinterpret_cast<const char*>(&version), sizeof version);
    auto it = glyphs_.find(key_);
    if (it != glyphs_.end()) {
        touch(it->second.page);
        return it->second;
    }
    int w = t.width(), h = t.height(), x = 0, y = 0;
    int index = pageWithRoom(w + 2, h + 2, x, y);
    if (index < 0) return blank_;
    Page& p = *pages_[index];
    std::vector<uint8_t>& px = p.texture->mutablePixels();
    const std::vector<uint8_t>& src = t.pixels();
    // Runs one pixel past each side and clamps back: for w = 4, columns -1 to 4 copy source
    // columns 0, 0, 1, 2, 3, 3.
    for (int row = -1; row <= h; ++row)
        for (int col = -1; col <= w; ++col) {
            int sr = std::clamp(row, 0, h - 1), sc = std::clamp(col, 0, w - 1);
            std::memcpy(&px[(size_t(y + 1 + row) * pageSize_ + (x + 1 + col)) * 4], &src[(size_t(sr) * w + sc) * 4], 4);
        }
    return glyphs_[key_] = claim(index, key_, x, y, w, h);
}

// Does not look for an existing key; callers try findText() first. Size limits are those of text,
// not of images.
const AtlasGlyph& GlyphAtlas::placePicture(const std::string& key, int w, int h, const std::vector<uint8_t>& rgba) {
    if (!takesText(w, h, pageSize_) || rgba.size() != size_t(w) * h * 4) return blank_;
    int x = 0, y = 0;
    int index = pageWithRoom(w + 2 * kPad, h + 2 * kPad, x, y);
    if (index < 0) return blank_;
    std::vector<uint8_t>& px = pages_[index]->texture->mutablePixels();
    for (int row = -kPad; row < h + kPad; ++row)
        for (int col = -kPad; col < w + kPad; ++col) {
            int sr = std::clamp(row, 0, h - 1), sc = std::clamp(col, 0, w - 1);
            std::memcpy(&px[(size_t(y + kPad + row) * pageSize_ + (x + kPad + col)) * 4],
                        &rgba[(size_t(sr) * w + sc) * 4], 4);
        }
    return glyphs_[key] = claim(index, key, x, y, w, h);
}

// On a 2048 page this allows pictures up to 1022 wide and 254 high.
bool GlyphAtlas::takesText(int width, int height, int pageSize) {
    // Long paragraphs would crowd out everything else; they draw per glyph.
    return width > 0 && height > 0 && width + 2 * kPad <= pageSize / 2 && height + 2 * kPad <= pageSize / 8;
}

// Marking the page drawn keeps this frame's later placements from starting it over while the
// caller uses the result.
const AtlasGlyph* GlyphAtlas::findText(const std::string& key) {
    auto it = glyphs_.find(key);
    if (it == glyphs_.end()) return nullptr;
    touch(it->second.page);
    return &it->second;
}

const AtlasGlyph& GlyphAtlas::placeText(const std::string& key, int w, int h, const std::vector<uint8_t>& alpha) {
    if (!takesText(w, h, pageSize_) || alpha.size() != size_t(w) * h) return blank_;
    int cellW = w + 2 * kPad, cellH = h + 2 * kPad, x = 0, y = 0;
    int index = pageWithRoom(cellW, cellH, x, y);
    if (index < 0) return blank_;
    Page& p = *pages_[index];
    std::vector<uint8_t>& px = p.texture->mutablePixels();
    // The whole cell, pad included: an image may have left colour there.
    for (int row = 0; row < cellH; ++row) {
        uint8_t* to = &px[(size_t(y + row) * pageSize_ + x) * 4];
        int sr = row - kPad;
        for (int col = 0; col < cellW; ++col, to += 4) {
            int sc = col - kPad;
            to[0] = to[1] = to[2] = 255;
            // The pad is written as transparent white; only the inner w x h takes coverage.
            to[3] = sr >= 0 && sr < h && sc >= 0 && sc < w ? alpha[size_t(sr) * w + sc] : 0;
        }
    }
    return glyphs_[key] = claim(index, key, x, y, w, h);
}

GlyphAtlas::White GlyphAtlas::white(const Texture* preferred) {
    int chosen = -1;
    // Settles on the first open page, then moves to preferred if it comes up later; null matches
    // no page.
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i] && (chosen < 0 || pages_[i]->texture.get() == preferred)) chosen = int(i);
    if (chosen < 0) chosen = openPage();
    Page& p = *pages_[chosen];
    p.lastFrame = frame_;
    return {p.texture.get(), p.whiteUv};
}

const AtlasGlyph& GlyphAtlas::glyph(std::string_view cluster, int font, int pixelSize, FontWeight weight) {
    // Four fixed bytes come before the cluster, so its length cannot blur the fields. The size
    // takes two of them: 300 is stored as 44 and 1.
    key_.clear();
    key_.push_back(char(weight == FontWeight::Bold ? 1 : 0));
    key_.push_back(char(font));
    key_.push_back(char(pixelSize & 0xFF));
    key_.push_back(char((pixelSize >> 8) & 0xFF));
    key_.append(cluster);
    auto it = glyphs_.find(key_);
    if (it != glyphs_.end()) {
        touch(it->second.page);
        return it->second;
    }
    GlyphBitmap bmp = TextRasterizer::shared().rasterize(cluster, font, pixelSize, weight);
    AtlasGlyph g;
    if (bmp.width > 0) {
        int cellW = bmp.width + 2 * kPad, cellH = bmp.height + 2 * kPad;
        int x = 0, y = 0;
        int index = cellW <= pageSize_ && cellH <= pageSize_ ? pageWithRoom(cellW, cellH, x, y) : -1;
        if (index < 0) {
            Log::warning("GlyphAtlas==>a glyph of " + std::to_string(pixelSize) + " px does not fit a page");
            // A failure is not cached, so the next call rasterises and tries again.
            return blank_;
        }
        Page& p = *pages_[index];
        std::vector<uint8_t>& px = p.texture->mutablePixels();
        // Writes alpha alone, relying on the cell being white and transparent already, as
        // openPage() and startOver() leave it.
        for (int row = 0; row < bmp.height; ++row)
            for (int col = 0; col < bmp.width; ++col)
                px[(size_t(y + kPad + row) * pageSize_ + (x + kPad + col)) * 4 + 3] =
                    bmp.alpha[size_t(row) * bmp.width + col];
        g = claim(index, key_, x, y, bmp.width, bmp.height);
        g.offsetX = bmp.offsetX;
        g.offsetY = bmp.offsetY;
    }
    // An empty bitmap is stored too, with page -1, so a space is rasterised only once.
    return glyphs_[key_] = g;
}

}  // namespace engine::render
