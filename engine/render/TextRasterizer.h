#pragma once
// Text to pixels through SDL2_ttf. Each character cluster (a base with its
// combining marks) takes the first font of the chain that has all its
// glyphs: Noto Sans CJK SC first, DejaVu Sans last. Clusters no font covers
// are left out (counted, never drawn as boxes).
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
    RasterText render(std::string_view utf8, int pixelSize, int wrapWidth = 0,
                      FontWeight weight = FontWeight::Regular);
    // Code points of text that no font of the chain has.
    std::vector<uint32_t> uncovered(std::string_view utf8, FontWeight weight = FontWeight::Regular);

    ~TextRasterizer();

private:
    TextRasterizer();
    struct State;
    State* s_;
};

}  // namespace engine::render
