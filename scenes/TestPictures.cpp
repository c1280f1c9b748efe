/*
 * Generates two pictures in memory: a labelled 360-degree panorama and a tiling circuit pattern.
 * Both fill an RGBA buffer and turn it into a texture at the end. The panorama computes each pixel
 * from its longitude and latitude and then writes the labels over the result, so blendText must
 * come after the pixel loop. The pattern uses a random sequence with a fixed seed and looks the
 * same on each run.
 */
#include "scenes/TestPictures.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "engine/render/TextRasterizer.h"

namespace scenes {

namespace {
// Mixes a text centred on (cx, cy) into the picture, taking the coverage from the text's alpha.
// Columns wrap around, because the left and right borders of a panorama are the same direction;
// rows do not and are cut off.
void blendText(std::vector<uint8_t>& px, int w, int h, const std::string& text, int size, int cx, int cy,
               glm::vec3 color) {
    auto r = engine::render::TextRasterizer::shared().render(text, size, 0, engine::render::FontWeight::Bold);
    int x0 = cx - r.width / 2, y0 = cy - r.height / 2;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            // Adding w keeps the remainder positive. In a 2048-wide picture a 60-wide "N" centred
            // on column 0 starts at -30, which becomes column 2018.
            int tx = (x0 + x + w) % w, ty = y0 + y;
            if (ty < 0 || ty >= h) continue;
            float a = r.rgba[(size_t(y) * r.width + x) * 4 + 3] / 255.0f;
            uint8_t* p = &px[(size_t(ty) * w + tx) * 4];
            for (int k = 0; k < 3; ++k) p[k] = uint8_t(p[k] * (1 - a) + color[k] * 255 * a);
        }
}
}  // namespace

engine::render::TexturePtr MakePanoramaTestPicture(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    const glm::vec3 zenith{0.06f, 0.10f, 0.30f}, horizon{0.98f, 0.58f, 0.36f};
    const glm::vec3 groundNear{0.20f, 0.22f, 0.20f}, groundFar{0.04f, 0.05f, 0.05f};
    for (int y = 0; y < h; ++y) {
        // Taken at the pixel's centre, from just under +90 at the top row to just above -90 at the
        // bottom.
        float lat = (0.5f - (y + 0.5f) / h) * 180.0f;
        for (int x = 0; x < w; ++x) {
            float lon = (x + 0.5f) / w * 360.0f;
            // The exponent below 1 makes the colour change fastest near the horizon: at 20 degrees
            // up the sky is already about halfway to the zenith colour.
            glm::vec3 c = lat > 0 ? glm::mix(horizon, zenith, std::pow(lat / 90.0f, 0.45f))
                                  : glm::mix(groundNear, groundFar, std::pow(-lat / 90.0f, 0.6f));
            // Sun low in the north-east.
            float dl = std::fabs(lon - 45.0f), db = lat - 18.0f;
            float sun = std::exp(-(dl * dl + db * db) / 30.0f);
            // The factor 1.5 with the cap gives the sun a solid core of about 3.5 degrees; beyond
            // that it fades out.
            c = glm::mix(c, glm::vec3(1.0f, 0.95f, 0.85f), std::min(sun * 1.5f, 1.0f));
            // The 90 keeps the latitude positive, since fmod takes the sign of its first argument
            // and the test below expects 0..15.
            float gx = std::fmod(lon, 30.0f), gy = std::fmod(lat + 90.0f, 15.0f);
            // One and a half pixels in degrees, 0.26 at a width of 2048. The test looks on both
            // sides of each line, so lines are about three pixels thick. Using it for latitude too
            // suits a picture twice as wide as high, where a pixel spans the same angle both ways.
            float lineW = 360.0f / w * 1.5f;
            bool grid = gx < lineW || gx > 30.0f - lineW || gy < lineW || gy > 15.0f - lineW;
            if (grid) c = glm::mix(c, glm::vec3(1.0f), 0.28f);
            // Comes after the grid so that the horizon covers the white line at latitude 0.
            if (std::fabs(lat) < lineW * 1.2f) c = glm::mix(c, glm::vec3(0.30f, 0.55f, 1.0f), 0.9f);
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(std::clamp(c.r, 0.0f, 1.0f) * 255);
            p[1] = uint8_t(std::clamp(c.g, 0.0f, 1.0f) * 255);
            p[2] = uint8_t(std::clamp(c.b, 0.0f, 1.0f) * 255);
            p[3] = 255;
        }
    }
    const char* names[4] = {"N", "E", "S", "W"};
    // North is at column 0 and each letter a quarter of the width further, at 43% of the height,
    // which is 12.6 degrees above the horizon.
    for (int i = 0; i < 4; ++i)
        blendText(px, w, h, names[i], h / 12, int(w * (i * 0.25f)) % w, int(h * 0.43f), {1, 1, 1});
    for (int deg = 30; deg < 360; deg += 30)
        if (deg % 90)
            blendText(px, w, h, std::to_string(deg) + "\u00B0", h / 40, int(w * deg / 360.0f), int(h * 0.47f),
                      {0.95f, 0.95f, 1.0f});
    return engine::render::Texture::fromPixels(w, h, std::move(px));
}

engine::render::TexturePtr MakeCircuitPattern(int size) {
    std::vector<uint8_t> px(size_t(size) * size * 4, 0);
    uint32_t seed = 12345u;
    auto rnd = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    auto plot = [&](int x, int y, uint8_t a) {
        // Wraps both ways so the pattern tiles: with size 128, x = -3 becomes 125. Callers may
        // therefore pass coordinates outside the picture.
        x = (x % size + size) % size;
        y = (y % size + size) % size;
        uint8_t* p = &px[(size_t(y) * size + x) * 4];
        p[0] = 120;
        p[1] = 200;
        p[2] = 255;
        // Keeps the stronger alpha where traces cross, so a later 230 does not dim a 255.
        p[3] = std::max(p[3], a);
    };
    for (int trace = 0; trace < 14; ++trace) {
        int x = int(rnd() % size), y = 0;
        // Each trace runs from the top row to the bottom in steps of 4 to 23 rows, with a sideways
        // jog of up to 6 pixels after each. A run is never empty, so the loop ends.
        while (y < size) {
            int run = 4 + int(rnd() % 20);
            for (int k = 0; k < run && y < size; ++k, ++y) plot(x, y, 230);
            int turn = int(rnd() % 3) - 1;
            // The last jog can fall on y == size, which plot wraps to row 0, the next tile's first
            // row.
            for (int k = 0; k < 6; ++k) x += turn, plot(x, y, 230);
        }
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) plot(x + dx, int(rnd() % size) + dy, 255);
    }
    auto t = engine::render::Texture::fromPixels(size, size, std::move(px));
    // Needed for tiling: coordinates past 1 must start the picture again.
    t->setWrap(engine::render::TextureWrap::Repeat);
    return t;
}

}  // namespace scenes
