/*
 * Splits UTF-8 text into clusters, picks a font for each, measures advances and kerning in 1/64
 * pixel, breaks lines and turns clusters into alpha bitmaps. Measuring and layout share the same
 * path, clusters, then spacing, then lines; render adds a bitmap for each placed cluster and
 * merges them into one image. Fonts, coverage, metrics and kerning are cached in a State that the
 * rasterizer owns. Work that touches a font goes through State::init first, which fills the font
 * chains and starts SDL_ttf once.
 */
#include "engine/render/TextRasterizer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>
#include <sys/stat.h>

#include "engine/core/Log.h"

namespace engine::render {

namespace {

bool fileExists(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0;
}

// Builds a weight's fallback list in order of preference and drops files that do not exist. A font
// index elsewhere is a position in this filtered list, so it means nothing without its weight.
// Bold ends in regular faces, so a character without a bold glyph can still be drawn.
std::vector<FontFace> makeChain(FontWeight w) {
    // When set, this one directory replaces both default ones.
    const char* cjkDir = std::getenv("VYR_FONT_DIR");
    std::string noto = cjkDir ? std::string(cjkDir) + "/" : "/usr/share/fonts/opentype/noto/";
    std::string dejavu = cjkDir ? std::string(cjkDir) + "/" : "/usr/share/fonts/truetype/dejavu/";
    // Face 2 of the collection is the Simplified Chinese one.
    std::vector<FontFace> all = w == FontWeight::Bold ? std::vector<FontFace>{{noto + "NotoSansCJK-Bold.ttc", 2},
                                                                              {noto + "NotoSansCJK-Regular.ttc", 2},
                                                                              {dejavu + "DejaVuSans-Bold.ttf", 0},
                                                                              {dejavu + "DejaVuSans.ttf", 0}}
                                                      : std::vector<FontFace>{{noto + "NotoSansCJK-Regular.ttc", 2},
                                                                              {dejavu + "DejaVuSans.ttf", 0}};
    std::vector<FontFace> out;
    for (auto& f : all)
        if (fileExists(f.path)) out.push_back(f);
    return out;
}

// Decodes one UTF-8 code point; malformed bytes read as U+FFFD.
uint32_t nextCodepoint(std::string_view s, size_t& i) {
    unsigned char c = s[i];
    // The lead byte's high bits give the length: 0xE4 >> 4 is 14, so three bytes. A stray
    // continuation byte matches no case and gives 0.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // A bad or cut-off sequence consumes a single byte, so callers' loops still advance and the
    // bytes after it are decoded afresh.
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    // Keeps the lead byte's payload bits; each continuation byte then adds six. E4 B8 AD goes 0x4,
    // 0x138, 0x4E2D.
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
        unsigned char cc = s[i + k];
        if ((cc >> 6) != 2) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += len;
    return cp;
}

// Code points that join the cluster before them: combining marks, the zero-width joiner and
// variation selectors.
bool isCombining(uint32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1DC0 && cp <= 0x1DFF) ||
           (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE20 && cp <= 0xFE2F) || cp == 0x200D ||
           (cp >= 0xFE00 && cp <= 0xFE0F);
}

// Decides where a line may break without a space, so the ranges also take in kana, CJK punctuation
// and fullwidth forms.
bool isIdeographic(uint32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
           (cp >= 0x20000 && cp <= 0x2FFFF);
}

// Kept apart from isIdeographic because Hangul only skips kerning here; it opens no line break of
// its own.
bool isHangul(uint32_t cp) { return (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0x1100 && cp <= 0x11FF); }

// The unit of layout: one base code point plus the marks that follow it. The end byte is
// exclusive, and a newline keeps font -1 although nothing is missing.
struct Cluster {
    size_t begin, end;  // bytes
    int font;           // -1: no font has it
    bool space, newline, breakBefore;
    uint32_t base;
    bool single;  // no marks: pair kerning applies
};

// Caches grow with the distinct text shown; past this many entries they
// start over rather than grow without bound.
constexpr size_t kCacheLimit = size_t(1) << 18;

// Packs the fields without overlap: code point in bits 0 to 20, size in 21 to 36, font in 37 to
// 40, weight in 41. The 42 bits leave room for kern to append a second code point. Chains must
// stay within 16 faces.
uint64_t glyphKey(int weight, int font, int size, uint32_t cp) {
    return (uint64_t(weight) << 41) | (uint64_t(font & 15) << 37) | (uint64_t(size & 0xFFFF) << 21) | (cp & 0x1FFFFF);
}

// Pen positions are kept in 1/64 pixel, as the shaper keeps them, and
// rounded only where a glyph is placed; whole-pixel advances would add up
// to a few pixels per line.
constexpr int kRepeat = 64;

// Rounds halves away from zero. Integer division truncates, so negatives are mirrored: 96 gives 2
// and -96 gives -2.
int toPixels(int v64) { return v64 >= 0 ? (v64 + 32) / 64 : -((-v64 + 32) / 64); }

// The inverse of nextCodepoint, needed because SDL_ttf measures strings: 0x4E2D becomes E4 B8 AD.
std::string utf8Of(uint32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += char(cp);
    } else if (cp < 0x800) {
        s += char(0xC0 | (cp >> 6));
        s += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += char(0xE0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    } else {
        s += char(0xF0 | (cp >> 18));
        s += char(0x80 | ((cp >> 12) & 0x3F));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
    return s;
}

std::string repeated(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * n);
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

struct Metrics {
    int advance = 0;  // 1/64 pixel
    int shift = 0;    // SDL moves a glyph with a negative left bearing right by this much
};

}  // namespace

struct TextRasterizer::State {
    bool initTried = false, initOk = false;
    // Indexed by int(FontWeight): regular, then bold.
    std::vector<FontFace> chains[2];
    // Owns the open fonts. A null entry records a failed open, so it is tried and logged once.
    std::map<std::tuple<int, int, int>, TTF_Font*> fonts;  // weight, chain index, size
    std::unordered_map<uint64_t, int> coverage;            // (weight, code point) -> chain index
    std::unordered_map<uint64_t, Metrics> metrics;
    std::unordered_map<uint64_t, int> kerning;  // (glyph key of the first, second code point)

    // Runs once; later calls return the first outcome, so a failure is not retried. The chains are
    // filled before SDL_ttf starts, which lets chain() answer even if that fails.
    bool init() {
        if (initTried) return initOk;
        initTried = true;
        chains[0] = makeChain(FontWeight::Regular);
        chains[1] = makeChain(FontWeight::Bold);
        if (!TTF_WasInit() && TTF_Init() != 0) {
            Log::error(std::string("TextRasterizer==>TTF_Init failed: ") + TTF_GetError());
            return false;
        }
        // The regular chain is enough to check: the bold list names the same regular files after
        // its own, so index 0 is there for both weights.
        initOk = !chains[0].empty();
        if (!initOk) Log::error("TextRasterizer==>no font of the chain was found");
        return initOk;
    }

    // The index must lie within the weight's chain; it is not checked here. Callers must handle a
    // null result.
    TTF_Font* font(int weight, int index, int size) {
        auto key = std::make_tuple(weight, index, size);
        auto it = fonts.find(key);
        if (it != fonts.end()) return it->second;
        const FontFace& f = chains[weight][index];
        TTF_Font* ft = TTF_OpenFontIndex(f.path.c_str(), size, f.faceIndex);
        if (!ft) Log::error("TextRasterizer==>cannot open " + f.path + ": " + TTF_GetError());
        else TTF_SetFontHinting(ft, TTF_HINTING_LIGHT);
        fonts[key] = ft;
        return ft;
    }

    // Coverage does not depend on size; probe with a fixed one.
    bool covers(int weight, int index, uint32_t cp) {
        TTF_Font* f = font(weight, index, 16);
        return f && TTF_GlyphIsProvided32(f, cp);
    }

    // Picks the chain index for a cluster. Only lone code points are cached; a cluster with marks
    // is searched again each time.
    int fontFor(int weight, const std::vector<uint32_t>& cps) {
        if (cps.size() == 1) {
            uint64_t key = (uint64_t(weight) << 32) | cps[0];
            auto it = coverage.find(key);
            if (it != coverage.end()) return it->second;
            if (coverage.size() > kCacheLimit) coverage.clear();
            return coverage[key] = findFont(weight, cps);
        }
        return findFont(weight, cps);
    }

    // Takes the first face that has every code point of the cluster, so a later face with base and
    // mark wins over an earlier one with the base alone.
    int findFont(int weight, const std::vector<uint32_t>& cps) {
        const auto& chain = chains[weight];
        for (int i = 0; i < int(chain.size()); ++i) {
            bool all = true;
            for (uint32_t cp : cps)
                if (!covers(weight, i, cp)) {
                    all = false;
                    break;
                }
            if (all) return i;
        }
        // No single font has the marks too: take the one with the base.
        for (int i = 0; i < int(chain.size()); ++i)
            if (covers(weight, i, cps[0])) return i;
        return -1;
    }

    // Cuts the text into clusters and gives each its font and line-break flag. The cluster's first
    // code point is not tested for being a mark, so a mark at the start of the text forms its own
    // cluster.
    std::vector<Cluster> clusters(std::string_view s, int weight) {
        std::vector<Cluster> out;
        size_t i = 0;
        bool prevIdeo = false;
        std::vector<uint32_t> cps;
        while (i < s.size()) {
            size_t begin = i;
            cps.assign(1, nextCodepoint(s, i));
            while (i < s.size()) {
                // Looks ahead with a copy of the position and moves on only if the code point is a
                // mark; otherwise it is left to start the next cluster.
                size_t j = i;
                uint32_t cp = nextCodepoint(s, j);
                if (!isCombining(cp)) break;
                cps.push_back(cp);
                i = j;
            }
            Cluster c{begin, i, -1, cps[0] == ' ' || cps[0] == '\t', cps[0] == '\n', false, cps[0], cps.size() == 1};
            bool ideo = isIdeographic(cps[0]);
            // A line may break after a space and on either side of an ideograph, but not before
            // the first cluster. In "go to" the only opportunity is before the second "t".
            c.breakBefore = !out.empty() && (out.back().space || ideo || prevIdeo);
            prevIdeo = ideo;
            if (!c.newline) c.font = fontFor(weight, cps);
            out.push_back(c);
        }
        return out;
    }

    // The reference points into the cache and dies when a later call clears it, so read the field
    // at once rather than keep the reference.
    const Metrics& metricsOf(int weight, int fontIndex, int size, uint32_t cp) {
        uint64_t key = glyphKey(weight, fontIndex, size, cp);
        auto it = metrics.find(key);
        if (it != metrics.end()) return it->second;
        if (metrics.size() > kCacheLimit) metrics.clear();
        Metrics m;
        int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
        if (TTF_Font* f = font(weight, fontIndex, size);
            f && TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &adv) == 0) {
            // The shaper's advance to 1/64 pixel: the width of 64 in a row.
            m.advance = runWidth(f, repeated(utf8Of(cp), kRepeat));
            // A left edge of -2 gives a shift of 2, which rasterize takes off again to find the
            // ink's true offset.
            m.shift = std::max(0, -minx);
        }
        // A failed lookup is cached too, as zero advance and zero shift.
        return metrics[key] = m;
    }

    static int runWidth(TTF_Font* f, const std::string& text) {
        int w = 0, h = 0;
        TTF_SizeUTF8(f, text.c_str(), &w, &h);
        return w;
    }

    // What the shaper moves b by after a, in 1/64 pixel, read back from the
    // widths of "abab..." and "baba...": the fonts' positioning tables are
    // not reachable otherwise. With P and Q those widths less the advances,
    // P = 32 kab + 31 kba and Q = 31 kab + 32 kba.
    int kern(const Cluster& a, const Cluster& b, int weight, int size) {
        // Only two plain clusters from the same face can kern; a change of font, a mark or a space
        // between them gives zero.
        if (a.font != b.font || !a.single || !b.single || a.space || b.space) return 0;
        // Pairs of CJK or Hangul characters are taken as unkerned, which spares two long
        // measurements for each distinct pair.
        if ((isIdeographic(a.base) || isHangul(a.base)) && (isIdeographic(b.base) || isHangul(b.base))) return 0;
        uint64_t key = (glyphKey(weight, a.font, size, a.base) << 21) | (b.base & 0x1FFFFF);  // 63 bits
        auto it = kerning.find(key);
        if (it != kerning.end()) return it->second;
        if (kerning.size() > kCacheLimit) kerning.clear();
        int k = 0;
        if (TTF_Font* f = font(weight, a.font, size)) {
            std::string as = utf8Of(a.base), bs = utf8Of(b.base);
            const int half = kRepeat / 2;
            // The width 32 pairs would have with no kerning, in 1/64 pixel.
            int sum = half * (metricsOf(weight, a.font, size, a.base).advance +
                              metricsOf(weight, b.font, size, b.base).advance);
            int p = 64 * runWidth(f, repeated(as + bs, half)) - sum;
            int q = 64 * runWidth(f, repeated(bs + as, half)) - sum;
            // Solves the two equations for kab: 32P - 31Q cancels kba and leaves 63 kab. With kab
            // -64 and kba 0, P is -2048 and Q is -1984, so (-65536 + 61504) / 63 gives -64, one
            // pixel closer.
            k = (half * p - (half - 1) * q) / (2 * half - 1);
            // Under half a pixel is the widths' rounding, not kerning.
            if (std::abs(k) < 32) k = 0;
            // Limits the result to half the font size either way: at size 20 that is 640, or 10
            // pixels.
            k = std::clamp(k, -size * 32, size * 32);
        }
        return kerning[key] = k;
    }

    // Per cluster (1/64 pixel): kerning against the previous one and the
    // advance; pen positions follow from their running sum.
    struct Spacing {
        std::vector<int> kernBefore, sum;  // sum[i]: total of clusters before i
    };
    // Builds the running sums that width and penX read. Two clusters of advance 640 with kerning
    // -64 between them give sums 0, 640 and 1216.
    Spacing spacing(std::string_view s, const std::vector<Cluster>& cl, int weight, int size) {
        Spacing sp;
        sp.kernBefore.assign(cl.size(), 0);
        sp.sum.assign(cl.size() + 1, 0);
        for (size_t i = 0; i < cl.size(); ++i) {
            int adv = 0;
            // Newlines and clusters without a font take no width and kern with neither neighbour.
            // Marks add none either, as only the base's advance counts.
            if (cl[i].font >= 0) {
                adv = metricsOf(weight, cl[i].font, size, cl[i].base).advance;
                if (i > 0 && cl[i - 1].font >= 0) sp.kernBefore[i] = kern(cl[i - 1], cl[i], weight, size);
            }
            sp.sum[i + 1] = sp.sum[i] + sp.kernBefore[i] + adv;
        }
        return sp;
    }

    // In pixels.
    static int width(const Spacing& sp, size_t a, size_t b) {
        // The first cluster of a line has nothing before it there, so its kerning is taken out.
        // With sums 0, 640, 1216 and kerning -64, the second cluster alone measures 1216 - 640 +
        // 64 = 640, or 10 pixels.
        return b > a ? toPixels(sp.sum[b] - sp.sum[a] - sp.kernBefore[a]) : 0;
    }
    static int penX(const Spacing& sp, size_t lineStart, size_t i) {
        // sum[i] stops before cluster i's own kerning, so that is added; the line's first cluster
        // comes out at 0.
        return toPixels(sp.sum[i] - sp.sum[lineStart] - sp.kernBefore[lineStart] + sp.kernBefore[i]);
    }

    // Lines as cluster ranges, trailing spaces excluded. Greedy: a line
    // breaks at the last opportunity before it outgrows the wrap width; a
    // single word wider than the width stays whole on its own line.
    std::vector<std::pair<size_t, size_t>> lines(const std::vector<Cluster>& cl, const Spacing& sp, int wrap) {
        std::vector<std::pair<size_t, size_t>> out;
        auto trimEnd = [&](size_t a, size_t b) {
            while (b > a && cl[b - 1].space) --b;
            return b;
        };
        auto skipSpaces = [&](size_t i) {
            while (i < cl.size() && cl[i].space) ++i;
            return i;
        };
        // lastBreak equal to start means that no break opportunity is known on the current line.
        size_t start = 0, lastBreak = 0;
        // Emits [start, end) after breaking it as often as the width needs.
        auto flushTo = [&](size_t end) {
            // Each pass moves start forward, and the loop ends once the rest fits or has no
            // opportunity left.
            while (wrap > 0 && lastBreak > start && lastBreak < end && width(sp, start, trimEnd(start, end)) > wrap) {
                out.emplace_back(start, trimEnd(start, lastBreak));
                // Spaces at a wrap belong to neither line. Spaces right after a newline are kept,
                // since start is then set directly.
                start = skipSpaces(lastBreak);
                // Find the last opportunity that still fits on the new line.
                size_t best = start;
                for (size_t k = start + 1; k < end; ++k)
                    if (cl[k].breakBefore) {
                        // The first opportunity is accepted even when the text before it is too
                        // wide, so an overlong word still gets its own line; later ones count only
                        // while they fit.
                        if (best > start && width(sp, start, trimEnd(start, k)) > wrap) break;
                        best = k;
                    }
                lastBreak = best;
            }
            out.emplace_back(start, trimEnd(start, end));
        };
        // Runs one step past the end to flush the last line, so text ending in a newline gets a
        // final empty line. With 10-pixel characters and wrap 50, "aa bb cc" can break at 3 and 6;
        // the whole is 80 wide, so it becomes "aa bb" and "cc".
        for (size_t i = 0; i <= cl.size(); ++i) {
            if (i == cl.size() || cl[i].newline) {
                flushTo(i);
                start = lastBreak = i + 1;
                continue;
            }
            if (wrap > 0 && i > start && cl[i].breakBefore) {
                // The text up to this opportunity is too wide, so the line ends at the previous
                // one. Trailing spaces are trimmed first and cannot force a wrap.
                if (width(sp, start, trimEnd(start, i)) > wrap && lastBreak > start) {
                    out.emplace_back(start, trimEnd(start, lastBreak));
                    start = skipSpaces(lastBreak);
                }
                lastBreak = i;
            }
        }
        return out;
    }
};

TextRasterizer& TextRasterizer::shared() {
    static TextRasterizer instance;
    return instance;
}

TextRasterizer::TextRasterizer() : s_(new State) {}

TextRasterizer::~TextRasterizer() {
    // Failed opens are cached as null and have nothing to close.
    for (auto& [k, f] : s_->fonts)
        if (f) TTF_CloseFont(f);
    delete s_;
}

bool TextRasterizer::available() { return s_->init(); }

// Runs init so the list is filled even if this is the first call. It is empty when no font file
// was found.
const std::vector<FontFace>& TextRasterizer::chain(FontWeight weight) const {
    s_->init();
    return s_->chains[int(weight)];
}

// Uses the chain's first face, as layout does, so this is the line step of a layout at the same
// size and weight.
int TextRasterizer::lineHeight(int pixelSize, FontWeight weight) {
    if (!s_->init() || pixelSize <= 0) return 0;
    TTF_Font* f = s_->font(int(weight), 0, pixelSize);
    return f ? TTF_FontLineSkip(f) : 0;
}

// Goes through the same spacing and line splitting as layout, with wrapping off, so trailing
// spaces do not count towards the width.
int TextRasterizer::measureWidth(std::string_view utf8, int pixelSize, FontWeight weight) {
    if (!s_->init() || pixelSize <= 0 || utf8.empty()) return 0;
    int w = int(weight);
    auto cl = s_->clusters(utf8, w);
    auto sp = s_->spacing(utf8, cl, w, pixelSize);
    int best = 0;
    for (auto [a, b] : s_->lines(cl, sp, 0)) best = std::max(best, State::width(sp, a, b));
    return best;
}

// Lists the base of each uncovered cluster in text order, with repeats kept.
std::vector<uint32_t> TextRasterizer::uncovered(std::string_view utf8, FontWeight weight) {
    std::vector<uint32_t> out;
    if (!s_->init()) return out;
    for (const Cluster& c : s_->clusters(utf8, int(weight)))
        if (c.font < 0 && !c.newline) out.push_back(c.base);
    return out;
}

TextLayout TextRasterizer::layout(std::string_view utf8, int pixelSize, int wrapWidth, FontWeight weight) {
    TextLayout out;
    if (!s_->init() || pixelSize <= 0 || utf8.empty()) return out;
    int w = int(weight);
    // The first face sets the line step and baseline for the whole text, even where a fallback
    // face draws, so lines stay evenly spaced.
    TTF_Font* primary = s_->font(w, 0, pixelSize);
    if (!primary) return out;
    auto cl = s_->clusters(utf8, w);
    for (const Cluster& c : cl)
        if (c.font < 0 && !c.newline) ++out.missingGlyphs;
    auto sp = s_->spacing(utf8, cl, w, pixelSize);
    auto lines = s_->lines(cl, sp, wrapWidth);
    int skip = TTF_FontLineSkip(primary);
    int ascent = TTF_FontAscent(primary);
    for (size_t li = 0; li < lines.size(); ++li) {
        auto [a, b] = lines[li];
        out.width = std::max(out.width, State::width(sp, a, b));
        for (size_t i = a; i < b; ++i) {
            // Nothing to draw, but a space's advance is already in the sums, so later clusters
            // keep their place.
            if (cl[i].font < 0 || cl[i].space) continue;
            // With a line skip of 24 and an ascent of 19, the third line's baseline is 2 * 24 + 19
            // = 67.
            out.clusters.push_back({uint32_t(cl[i].begin), uint32_t(cl[i].end), cl[i].font, State::penX(sp, a, i),
                                    int(li) * skip + ascent});
        }
    }
    out.lineCount = int(lines.size());
    out.height = skip * out.lineCount;
    return out;
}

// Draws one cluster with SDL_ttf and crops it to its ink. An empty bitmap comes back for bad
// arguments, a failed render or a cluster without ink.
GlyphBitmap TextRasterizer::rasterize(std::string_view cluster, int fontIndex, int pixelSize, FontWeight weight) {
    GlyphBitmap out;
    if (!s_->init() || pixelSize <= 0 || cluster.empty()) return out;
    int w = int(weight);
    if (fontIndex < 0 || fontIndex >= int(s_->chains[w].size())) return out;
    TTF_Font* f = s_->font(w, fontIndex, pixelSize);
    if (!f) return out;
    // A string_view need not end in a null byte, which SDL_ttf needs.
    std::string text(cluster);
    SDL_Surface* surf = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surf) return out;
    // In this format alpha is the top byte of each 32-bit pixel, which is what alphaAt reads.
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surf);
    if (!conv) return out;
    SDL_LockSurface(conv);
    auto alphaAt = [conv](int x, int y) {
        return uint8_t(reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(conv->pixels) +
                                                         ptrdiff_t(y) * conv->pitch)[x] >>
                       24);
    };
    // The box starts inside out, so the first inked pixel sets every side; x1 still at -1 means no
    // ink was found.
    int x0 = conv->w, y0 = conv->h, x1 = -1, y1 = -1;
    for (int y = 0; y < conv->h; ++y)
        for (int x = 0; x < conv->w; ++x)
            if (alphaAt(x, y)) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 >= 0) {
        size_t i = 0;
        uint32_t base = nextCodepoint(cluster, i);
        out.width = x1 - x0 + 1;
        out.height = y1 - y0 + 1;
        // Takes SDL's shift back off: ink at column 0 with a shift of 2 starts 2 pixels left of
        // the pen.
        out.offsetX = x0 - s_->metricsOf(w, fontIndex, pixelSize, base).shift;
        // The baseline lies one ascent below the surface's top: ink from row 5 with ascent 19
        // gives -14, so it starts 14 rows above the baseline.
        out.offsetY = y0 - TTF_FontAscent(f);
        out.alpha.resize(size_t(out.width) * out.height);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) out.alpha[size_t(y) * out.width + x] = alphaAt(x0 + x, y0 + y);
    }
    SDL_UnlockSurface(conv);
    SDL_FreeSurface(conv);
    return out;
}

RasterText TextRasterizer::render(std::string_view utf8, int pixelSize, int wrapWidth, FontWeight weight) {
    RasterText out;
    TextLayout lay = layout(utf8, pixelSize, wrapWidth, weight);
    // No lines means empty text, a size of zero or less, or no usable font; the result stays
    // empty.
    if (lay.lineCount == 0) return out;
    out.missingGlyphs = lay.missingGlyphs;
    out.lineCount = lay.lineCount;
    // Text made only of spaces has width 0, so at least one pixel is kept for a valid image.
    out.width = std::max(lay.width, 1);
    out.height = std::max(lay.height, 1);
    out.rgba.assign(size_t(out.width) * out.height * 4, 0);
    // Transparent pixels are white as well, so filtering at glyph edges does not pull in dark
    // colour.
    for (size_t p = 0; p < out.rgba.size(); p += 4) out.rgba[p] = out.rgba[p + 1] = out.rgba[p + 2] = 255;
    for (const PlacedCluster& c : lay.clusters) {
        GlyphBitmap g = rasterize(utf8.substr(c.begin, c.end - c.begin), c.font, pixelSize, weight);
        for (int y = 0; y < g.height; ++y) {
            int ty = c.baseline + g.offsetY + y;
            // Ink may reach past the layout box, which is built from advances and line skips;
            // those pixels are cut off.
            if (ty < 0 || ty >= out.height) continue;
            for (int x = 0; x < g.width; ++x) {
                int tx = c.x + g.offsetX + x;
                if (tx < 0 || tx >= out.width) continue;
                uint8_t& dst = out.rgba[(size_t(ty) * out.width + tx) * 4 + 3];
                // Neighbouring bitmaps can overlap, so the stronger coverage wins: 200 under 90
                // stays 200, and an empty corner erases nothing.
                dst = std::max(dst, g.alpha[size_t(y) * g.width + x]);
            }
        }
    }
    return out;
}

}  // namespace engine::render
