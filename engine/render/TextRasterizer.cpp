#include "engine/render/TextRasterizer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <sys/stat.h>

#include "engine/core/Log.h"

namespace engine::render {

namespace {

bool fileExists(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0;
}

std::vector<FontFace> makeChain(FontWeight w) {
    const char* cjkDir = std::getenv("VYR_FONT_DIR");
    std::string noto = cjkDir ? std::string(cjkDir) + "/" : "/usr/share/fonts/opentype/noto/";
    std::string dejavu = cjkDir ? std::string(cjkDir) + "/" : "/usr/share/fonts/truetype/dejavu/";
    // Face 2 of the collection is the Simplified Chinese one.
    std::vector<FontFace> all = w == FontWeight::Bold
                                    ? std::vector<FontFace>{{noto + "NotoSansCJK-Bold.ttc", 2},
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
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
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

bool isCombining(uint32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1DC0 && cp <= 0x1DFF) ||
           (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE20 && cp <= 0xFE2F) || cp == 0x200D ||
           (cp >= 0xFE00 && cp <= 0xFE0F);
}

bool isIdeographic(uint32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
           (cp >= 0x20000 && cp <= 0x2FFFF);
}

struct Cluster {
    size_t begin, end;  // bytes
    int font;           // -1: no font has it
    bool space, newline, breakBefore;
};

}  // namespace

struct TextRasterizer::State {
    bool initTried = false, initOk = false;
    std::vector<FontFace> chains[2];
    std::map<std::tuple<int, int, int>, TTF_Font*> fonts;  // weight, chain index, size
    std::map<std::pair<int, uint32_t>, int> coverage;       // (weight, code point) -> chain index

    bool init() {
        if (initTried) return initOk;
        initTried = true;
        chains[0] = makeChain(FontWeight::Regular);
        chains[1] = makeChain(FontWeight::Bold);
        if (!TTF_WasInit() && TTF_Init() != 0) {
            Log::error(std::string("TextRasterizer==>TTF_Init failed: ") + TTF_GetError());
            return false;
        }
        initOk = !chains[0].empty();
        if (!initOk) Log::error("TextRasterizer==>no font of the chain was found");
        return initOk;
    }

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

    int fontFor(int weight, const std::vector<uint32_t>& cps) {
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

    std::vector<Cluster> clusters(std::string_view s, int weight) {
        std::vector<Cluster> out;
        size_t i = 0;
        bool prevIdeo = false;
        while (i < s.size()) {
            size_t begin = i;
            std::vector<uint32_t> cps{nextCodepoint(s, i)};
            while (i < s.size()) {
                size_t j = i;
                uint32_t cp = nextCodepoint(s, j);
                if (!isCombining(cp)) break;
                cps.push_back(cp);
                i = j;
            }
            Cluster c{begin, i, -1, cps[0] == ' ' || cps[0] == '\t', cps[0] == '\n', false};
            bool ideo = isIdeographic(cps[0]);
            c.breakBefore = !out.empty() && (out.back().space || ideo || prevIdeo);
            prevIdeo = ideo;
            if (!c.newline) c.font = fontFor(weight, cps);
            out.push_back(c);
        }
        return out;
    }

    // Width of clusters [a, b) drawn run by run.
    int width(std::string_view s, const std::vector<Cluster>& cl, size_t a, size_t b, int weight, int size) {
        int total = 0;
        size_t i = a;
        while (i < b) {
            if (cl[i].font < 0) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < b && cl[j].font == cl[i].font) ++j;
            std::string run(s.substr(cl[i].begin, cl[j - 1].end - cl[i].begin));
            int w = 0, h = 0;
            if (TTF_Font* f = font(weight, cl[i].font, size)) TTF_SizeUTF8(f, run.c_str(), &w, &h);
            total += w;
            i = j;
        }
        return total;
    }

    // Lines as cluster ranges, trailing spaces excluded. Greedy: a line
    // breaks at the last opportunity before it outgrows the wrap width; a
    // single word wider than the width stays whole on its own line.
    std::vector<std::pair<size_t, size_t>> lines(std::string_view s, const std::vector<Cluster>& cl, int wrap,
                                                 int weight, int size) {
        std::vector<std::pair<size_t, size_t>> out;
        auto trimEnd = [&](size_t a, size_t b) {
            while (b > a && cl[b - 1].space) --b;
            return b;
        };
        auto skipSpaces = [&](size_t i) {
            while (i < cl.size() && cl[i].space) ++i;
            return i;
        };
        size_t start = 0, lastBreak = 0;
        // Emits [start, end) after breaking it as often as the width needs.
        auto flushTo = [&](size_t end) {
            while (wrap > 0 && lastBreak > start && lastBreak < end &&
                   width(s, cl, start, trimEnd(start, end), weight, size) > wrap) {
                out.emplace_back(start, trimEnd(start, lastBreak));
                start = skipSpaces(lastBreak);
                // Find the last opportunity that still fits on the new line.
                size_t best = start;
                for (size_t k = start + 1; k < end; ++k)
                    if (cl[k].breakBefore) {
                        if (best > start && width(s, cl, start, trimEnd(start, k), weight, size) > wrap) break;
                        best = k;
                    }
                lastBreak = best;
            }
            out.emplace_back(start, trimEnd(start, end));
        };
        for (size_t i = 0; i <= cl.size(); ++i) {
            if (i == cl.size() || cl[i].newline) {
                flushTo(i);
                start = lastBreak = i + 1;
                continue;
            }
            if (wrap > 0 && i > start && cl[i].breakBefore) {
                if (width(s, cl, start, trimEnd(start, i), weight, size) > wrap && lastBreak > start) {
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
    for (auto& [k, f] : s_->fonts)
        if (f) TTF_CloseFont(f);
    delete s_;
}

bool TextRasterizer::available() { return s_->init(); }

const std::vector<FontFace>& TextRasterizer::chain(FontWeight weight) const {
    s_->init();
    return s_->chains[int(weight)];
}

int TextRasterizer::lineHeight(int pixelSize, FontWeight weight) {
    if (!s_->init() || pixelSize <= 0) return 0;
    TTF_Font* f = s_->font(int(weight), 0, pixelSize);
    return f ? TTF_FontLineSkip(f) : 0;
}

int TextRasterizer::measureWidth(std::string_view utf8, int pixelSize, FontWeight weight) {
    if (!s_->init() || pixelSize <= 0 || utf8.empty()) return 0;
    int w = int(weight);
    auto cl = s_->clusters(utf8, w);
    int best = 0;
    for (auto [a, b] : s_->lines(utf8, cl, 0, w, pixelSize)) best = std::max(best, s_->width(utf8, cl, a, b, w, pixelSize));
    return best;
}

std::vector<uint32_t> TextRasterizer::uncovered(std::string_view utf8, FontWeight weight) {
    std::vector<uint32_t> out;
    if (!s_->init()) return out;
    for (const Cluster& c : s_->clusters(utf8, int(weight))) {
        if (c.font >= 0 || c.newline) continue;
        size_t i = c.begin;
        out.push_back(nextCodepoint(utf8, i));
    }
    return out;
}

RasterText TextRasterizer::render(std::string_view utf8, int pixelSize, int wrapWidth, FontWeight weight) {
    RasterText out;
    if (!s_->init() || pixelSize <= 0 || utf8.empty()) return out;
    int w = int(weight);
    auto cl = s_->clusters(utf8, w);
    for (const Cluster& c : cl)
        if (c.font < 0 && !c.newline) ++out.missingGlyphs;
    auto lines = s_->lines(utf8, cl, wrapWidth, w, pixelSize);
    TTF_Font* primary = s_->font(w, 0, pixelSize);
    if (!primary) return out;
    int skip = TTF_FontLineSkip(primary);
    int ascent = TTF_FontAscent(primary);
    int maxW = 0;
    for (auto [a, b] : lines) maxW = std::max(maxW, s_->width(utf8, cl, a, b, w, pixelSize));
    out.width = std::max(maxW, 1);
    out.height = std::max(skip * int(lines.size()), 1);
    out.lineCount = int(lines.size());
    out.rgba.assign(size_t(out.width) * out.height * 4, 0);
    for (size_t p = 0; p < out.rgba.size(); p += 4) out.rgba[p] = out.rgba[p + 1] = out.rgba[p + 2] = 255;

    const SDL_Color white{255, 255, 255, 255};
    for (size_t li = 0; li < lines.size(); ++li) {
        auto [a, b] = lines[li];
        int x = 0;
        int baseline = int(li) * skip + ascent;
        size_t i = a;
        while (i < b) {
            if (cl[i].font < 0) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < b && cl[j].font == cl[i].font) ++j;
            std::string run(utf8.substr(cl[i].begin, cl[j - 1].end - cl[i].begin));
            TTF_Font* f = s_->font(w, cl[i].font, pixelSize);
            if (f) {
                SDL_Surface* surf = TTF_RenderUTF8_Blended(f, run.c_str(), white);
                if (surf) {
                    SDL_Surface* conv = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ARGB8888, 0);
                    SDL_FreeSurface(surf);
                    if (conv) {
                        SDL_LockSurface(conv);
                        int top = baseline - TTF_FontAscent(f);
                        for (int y = 0; y < conv->h; ++y) {
                            int ty = top + y;
                            if (ty < 0 || ty >= out.height) continue;
                            const uint32_t* row =
                                reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(conv->pixels) + y * conv->pitch);
                            for (int xx = 0; xx < conv->w; ++xx) {
                                int tx = x + xx;
                                if (tx < 0 || tx >= out.width) continue;
                                uint8_t alpha = uint8_t(row[xx] >> 24);
                                uint8_t& dst = out.rgba[(size_t(ty) * out.width + tx) * 4 + 3];
                                dst = std::max(dst, alpha);
                            }
                        }
                        SDL_UnlockSurface(conv);
                        SDL_FreeSurface(conv);
                    }
                }
                int rw = 0, rh = 0;
                TTF_SizeUTF8(f, run.c_str(), &rw, &rh);
                x += rw;
            }
            i = j;
        }
    }
    return out;
}

}  // namespace engine::render
