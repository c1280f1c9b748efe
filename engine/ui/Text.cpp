#include "engine/ui/Text.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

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

void Text::populate(GraphicMesh& mesh, float ppu) {
    if (text_.empty() || fontSize_ <= 0) return;
    ppu = ppu > 0 ? ppu : 1.0f;
    Rect r = rectTransform().rect();
    int pixels = std::max(1, int(std::lround(fontSize_ * ppu)));
    int wrapPx = wrap_ ? std::max(1, int(r.width * ppu)) : 0;
    if (!raster_ || rasterText_ != text_ || rasterPixels_ != pixels || rasterWrap_ != wrapPx || rasterBold_ != bold_) {
        render::RasterText rt = render::TextRasterizer::shared().render(text_, pixels, wrapPx, weight());
        missing_ = rt.missingGlyphs;
        if (missing_ > 0 && !warned_) {
            warned_ = true;
            Log::warning("Text==>" + object().name() + ": " + std::to_string(missing_) +
                         " characters have no font and are left out");
        }
        raster_ = rt.width > 0 ? render::Texture::fromPixels(rt.width, rt.height, std::move(rt.rgba)) : nullptr;
        rasterText_ = text_;
        rasterPixels_ = pixels;
        rasterWrap_ = wrapPx;
        rasterBold_ = bold_;
    }
    if (!raster_) return;
    float w = raster_->width() / ppu, h = raster_->height() / ppu;
    int a = int(alignment_);
    int col = a % 3, row = a / 3;
    float x = col == 0 ? r.x : col == 1 ? r.x + (r.width - w) * 0.5f : r.x + r.width - w;
    float y = row == 0 ? r.y + r.height - h : row == 1 ? r.y + (r.height - h) * 0.5f : r.y;
    // Whole pixels keep glyph edges crisp on screen-space canvases.
    x = std::round(x * ppu) / ppu;
    y = std::round(y * ppu) / ppu;
    mesh.texture = raster_.get();
    mesh.addQuad({x, y}, {x + w, y + h}, {0, 0}, {1, 1}, drawColor());
}

}  // namespace engine::ui
