#pragma once
// Text to pixels through SDL2_ttf. Each character cluster (a base with its
// combining marks) takes the first font of the chain that has all its
// glyphs: Noto Sans CJK SC first, DejaVu Sans last. Clusters no font covers
// are left out (counted, never drawn as boxes).
//
// Text is laid out cluster by cluster (advance plus pair kerning, cached per
// font and size), so measuring, composing a whole image and drawing glyphs
// from an atlas all place every cluster at the same pixel.
//
// Fonts are opened once per process and size and never change, so sharing
// them between engines leaks no state. Main thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::render {

enum class FontWeight { Regular, Bold };

struct RasterText {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // white, coverage in alpha; row 0 at the top
    int lineCount = 0;
    int missingGlyphs = 0;
};

struct FontFace {
    std::string path;
    int faceIndex = 0;
};

// One cluster placed on a line: pen position from the text's top-left.
struct PlacedCluster {
    uint32_t begin = 0, end = 0;  // bytes of the text
    int font = 0;                 // index in the weight's chain
    int x = 0;
    int baseline = 0;
};

struct TextLayout {
    int width = 0;   // widest line
    int height = 0;  // lines times the line skip
    int lineCount = 0;
    int missingGlyphs = 0;
    std::vector<PlacedCluster> clusters;  // only those that draw
};

// Coverage of one cluster, cropped to its ink; offset is the top-left of
// the ink from the pen position on the baseline (y down).
struct GlyphBitmap {
    int width = 0, height = 0;
    int offsetX = 0, offsetY = 0;
    std::vector<uint8_t> alpha;
};

class TextRasterizer {
public:
    static TextRasterizer& shared();

    // False when no font of the chain could be opened (logged once).
    bool available();
    const std::vector<FontFace>& chain(FontWeight weight) const;

    // Width of the longest line without wrapping, in pixels.
    int measureWidth(std::string_view utf8, int pixelSize, FontWeight weight = FontWeight::Regular);
    int lineHeight(int pixelSize, FontWeight weight = FontWeight::Regular);
    // wrapWidth 0: lines break only at '\n'.
    TextLayout layout(std::string_view utf8, int pixelSize, int wrapWidth = 0, FontWeight weight = FontWeight::Regular);
    GlyphBitmap rasterize(std::string_view cluster, int font, int pixelSize, FontWeight weight = FontWeight::Regular);
    // The whole text as one image (layout plus every cluster's bitmap).
    RasterText render(std::string_view utf8, int pixelSize, int wrapWidth = 0, FontWeight weight = FontWeight::Regular);
    // Code points of text that no font of the chain has.
    std::vector<uint32_t> uncovered(std::string_view utf8, FontWeight weight = FontWeight::Regular);

    ~TextRasterizer();

private:
    TextRasterizer();
    struct State;
    State* s_;
};

}  // namespace engine::render
