#pragma once
// Rasterised clusters shared by every label, packed in rows onto a few
// atlas pages (white, coverage in alpha), so a screen of labels draws from
// one texture. Small UI images (panel sprites) and a white block for plain
// rectangles go on the same pages, so a whole canvas can draw at once.
//
// When all pages are full, the least recently drawn one starts over unless
// this frame drew from it; when every page was drawn this frame, one more
// opens for the frame. Each page carries a generation: a glyph read from a
// page whose generation moved on must be looked up again.
//
// Main thread only (like the rasterizer it calls).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/render/TextRasterizer.h"
#include "engine/render/Texture.h"

namespace engine::render {

struct AtlasGlyph {
    int page = -1;  // -1: nothing to draw (a space)
    uint64_t generation = 0;
    int offsetX = 0, offsetY = 0;  // ink's top-left from the pen on the baseline
    int width = 0, height = 0;
    glm::vec2 uvMin{0.0f}, uvMax{0.0f};  // uv of the top-left and bottom-right corners
};

class GlyphAtlas {
public:
    static GlyphAtlas& shared();

    // pageSize: pixels per side; keepPages: pages kept across frames. The
    // shared atlas's pages hold a screen of label pictures (a thousand
    // flying comments) beside the glyphs, so a screen draws from one page.
    explicit GlyphAtlas(int pageSize = 1024, int keepPages = 4);
    static constexpr int kSharedPageSize = 2048;
    // One kept page of this size holds what four of the default size did.
    static constexpr int kSharedKeepPages = 1;
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // The cluster's glyph, rasterised and placed on first use. The
    // reference lasts until the next call.
    const AtlasGlyph& glyph(std::string_view cluster, int font, int pixelSize, FontWeight weight);
    // A small image's copy (edges repeated one pixel outwards, so filtering
    // matches the image's own clamping); page -1 when it does not qualify.
    // An image goes on only once a later frame shows it unchanged: one that
    // changes every frame would fill the pages with stale copies.
    const AtlasGlyph& image(const Texture& texture);
    static bool takesImage(const Texture& texture);
    // A label's whole string as one picture, under a key its owner makes
    // (text, size, weight, wrap): found (and marked drawn) if placed before,
    // else null. placeText puts coverage (width x height, row 0 at the top)
    // on a page with a transparent pixel round it; page -1 when it is too
    // big to share a page.
    const AtlasGlyph* findText(const std::string& key);
    const AtlasGlyph& placeText(const std::string& key, int width, int height, const std::vector<uint8_t>& alpha);
    static bool takesText(int width, int height, int pageSize);
    // The same for a colour picture (rgba, width x height, row 0 at the top),
    // its edge pixels repeated one pixel outwards as an image's are. Found
    // again through findText under its key.
    const AtlasGlyph& placePicture(const std::string& key, int width, int height, const std::vector<uint8_t>& rgba);
    // A white texel's uv, on preferred when that is a page, else the first page.
    struct White {
        const Texture* page = nullptr;
        glm::vec2 uv{0.0f};
    };
    White white(const Texture* preferred);

    // Null once the page was started over or closed since generation.
    const Texture* page(int page, uint64_t generation) const;
    // Marks a page as drawn this frame: it is not started over until the next.
    void touch(int page);
    // Called once per frame by the render pass; closes pages opened beyond
    // the kept number that the frame before did not draw from.
    void nextFrame();
    // Counts nextFrame calls: a label compares it to tell a string shown
    // on an earlier frame from one set this frame.
    uint64_t frame() const { return frame_; }

    // Drops every page and glyph, as in a new process. Generations keep
    // counting, so a label holding an old page reads it as gone.
    void reset();

    size_t pageCount() const;
    size_t glyphCount() const { return glyphs_.size(); }
    uint64_t pagesStartedOver() const { return startedOver_; }
    // Pages whose glyphs were dropped to make room: started over or closed
    // once a frame no longer drew from them.
    uint64_t pagesGivenBack() const { return startedOver_ + closed_; }
    int keptPages() const { return keepPages_; }
    int pageSize() const { return pageSize_; }

private:
    struct Shelf {
        int y = 0, height = 0, x = 0;
    };
    struct Page {
        TexturePtr texture;
        uint64_t generation = 0;
        uint64_t lastFrame = 0;
        std::vector<Shelf> shelves;
        int nextShelfY = 0;
        std::vector<std::string> keys;  // glyphs living here
        glm::vec2 whiteUv{0.0f};
    };

    bool place(Page& p, int w, int h, int& x, int& y);
    void reserveWhite(Page& p);
    // Records what was just copied into the cell at (x, y) of page index
    // (w x h inside its pad): rows to upload, the key the page drops when it
    // goes, and the glyph's page, generation and uv.
    AtlasGlyph claim(int index, const std::string& key, int x, int y, int w, int h);
    int pageWithRoom(int w, int h, int& x, int& y);
    void startOver(int index);
    void closePage(int index);
    int openPage();

    int pageSize_;
    int keepPages_;
    uint64_t frame_ = 1;
    uint64_t nextGeneration_ = 1;
    uint64_t startedOver_ = 0;
    uint64_t closed_ = 0;
    std::vector<std::unique_ptr<Page>> pages_;  // null: closed slot
    std::unordered_map<std::string, AtlasGlyph> glyphs_;
    struct Seen {
        uint64_t version, frame;
    };
    std::unordered_map<uint64_t, Seen> seen_;  // texture id -> version first seen, when
    AtlasGlyph blank_;
    std::string key_;
};

}  // namespace engine::render
