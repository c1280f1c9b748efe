/*
 * Turns an image's rectangle, sprite, colour and fill settings into one quad, a grid of sliced
 * quads or a fan. mesh keeps the geometry and calls populate again when its key changes, raising
 * the version. atlasMesh starts from that mesh and, for a sliced image unchanged since an earlier
 * frame, tries to replace it with one quad showing a picture on the shared glyph atlas.
 * pictureCurrent finds that picture or has composePicture render it. Both routes take their bands
 * from sliceGrid, so they show the same shape.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::ui {

void Image::populate(GraphicMesh& mesh, float) {
    Rect r = rectTransform().rect();
    glm::vec4 c = drawColor();
    mesh.texture = sprite_ ? sprite_->texture.get() : nullptr;
    bool sliceable = sprite_ && sprite_->border != glm::vec4(0.0f);
    if (type_ == ImageType::Sliced && sliceable) {
        populateSliced(mesh, r, c, r.x + r.width);
    } else if (type_ == ImageType::Filled && fillMethod_ == FillMethod::Horizontal && sliceable) {
        // The fill cuts the sliced shape at a vertical line and does not squeeze it, so the left
        // border keeps its size at any amount.
        if (fillAmount_ > 0) populateSliced(mesh, r, c, r.x + r.width * fillAmount_);
    } else if (type_ == ImageType::Filled && fillMethod_ == FillMethod::Radial360) {
        populateRadial(mesh, r, c);
    } else if (type_ == ImageType::Filled) {
        if (fillAmount_ <= 0) return;
        // Rectangle and uv are cut by the same share: an amount of 0.25 shows the left quarter of
        // the sprite at its normal scale.
        mesh.addQuad(r.min(), {r.x + r.width * fillAmount_, r.y + r.height}, {0, 0}, {fillAmount_, 1}, c);
    } else {
        mesh.addQuad(r.min(), r.max(), {0, 0}, {1, 1}, c);
    }
}

const GraphicMesh& Image::mesh(GraphicMesh&, float ppu) {
    // The key must hold whatever populate reads; a setting left out of it would change without the
    // kept mesh following.
    MeshKey k;
    k.rect = rectTransform().rect();
    k.color = drawColor();
    if (const Sprite* sp = sprite_.get()) {
        k.sprite = sp;
        k.border = sp->border;
        if (const render::Texture* t = sp->texture.get()) {
            // Id and version together notice both another texture and new contents in the same
            // one.
            k.textureId = t->id();
            k.textureVersion = t->version();
        }
    }
    k.type = type_;
    k.fillMethod = fillMethod_;
    k.fillAmount = fillAmount_;
    k.borderScale = borderScale_;
    k.clockwise = clockwise_;
    if (!meshMade_ || !(k == meshKey_)) {
        uint64_t version = mesh_.version;
        mesh_.clear();
        populate(mesh_, ppu);
        mesh_.version = version + 1;
        meshKey_ = k;
        meshMade_ = true;
        // atlasMesh compares this frame with the current one, so an image that changes every frame
        // never has a picture composed for it.
        meshSince_ = render::GlyphAtlas::shared().frame();
    }
    return mesh_;
}

// Returns the band edges along x and y with their uv values. Requires a sprite with a nonzero
// size, as the borders are divided by it.
Image::SliceGrid Image::sliceGrid(const Rect& r) const {
    const glm::vec4 b = sprite_->border;  // left, bottom, right, top (pixels)
    float w = float(sprite_->width()), h = float(sprite_->height());
    // Borders shrink evenly when the rectangle is smaller than both together.
    float sx = std::min(1.0f, r.width / std::max((b.x + b.z) * borderScale_, 1e-6f));
    // The tiny lower bound avoids dividing by zero when this axis has no borders; the scale then
    // stays 1 for any rectangle of ordinary size.
    float sy = std::min(1.0f, r.height / std::max((b.y + b.w) * borderScale_, 1e-6f));
    // One factor serves both axes, so corners keep their proportions. With left and right borders
    // of 10 at scale 1 and a width of 15, sx is 0.75 and, if the height is ample, each side border
    // becomes 7.5 wide.
    float s = std::min(sx, sy) * borderScale_;
    // The v values fall from 1 to 0 as y rises, because v is 0 at the top of the texture.
    SliceGrid g{{r.x, r.x + b.x * s, r.x + r.width - b.z * s, r.x + r.width},
                {r.y, r.y + b.y * s, r.y + r.height - b.w * s, r.y + r.height},
                {0, b.x / w, 1 - b.z / w, 1},
                {1, 1 - b.y / h, b.w / h, 0}};
    // A middle band squeezed to nothing: the bands either side draw as one,
    // its texels included (a pill is three quads, not six), a change of
    // under a pixel from drawing the two halves apart.
    if (g.xs[2] - g.xs[1] <= 1e-4f * std::max(r.width, 1.0f)) {
        g.xs[1] = g.xs[3];
        g.us[1] = g.us[3];
        g.nx = 1;
    }
    if (g.ys[2] - g.ys[1] <= 1e-4f * std::max(r.height, 1.0f)) {
        g.ys[1] = g.ys[3];
        g.vs[1] = g.vs[3];
        g.ny = 1;
    }
    return g;
}

// Emits the grid's quads up to clipX; passing the right edge of the rectangle draws it whole.
void Image::populateSliced(GraphicMesh& mesh, const Rect& r, const glm::vec4& c, float clipX) {
    const SliceGrid g = sliceGrid(r);
    for (int iy = 0; iy < g.ny; ++iy)
        for (int ix = 0; ix < g.nx; ++ix) {
            // Skips bands without area, which also keeps the division for u1 away from zero.
            if (g.xs[ix + 1] <= g.xs[ix] || g.ys[iy + 1] <= g.ys[iy] || g.xs[ix] >= clipX) continue;
            float x1 = std::min(g.xs[ix + 1], clipX);
            // Moves u back in proportion to the cut: a band from x 0 to 100 with u from 0.2 to
            // 0.8, clipped at 50, ends at u = 0.5.
            float u1 = g.us[ix] + (g.us[ix + 1] - g.us[ix]) * (x1 - g.xs[ix]) / (g.xs[ix + 1] - g.xs[ix]);
            mesh.addQuad({g.xs[ix], g.ys[iy]}, {x1, g.ys[iy + 1]}, {g.us[ix], g.vs[iy + 1]}, {u1, g.vs[iy]}, c);
        }
}

// Renders the sliced sprite into w by h RGBA bytes with bilinear filtering. The image's colour is
// left out; atlasMesh puts it on the quad's vertices, so a colour change needs no new picture.
// Requires w and h above zero and texture pixels of four bytes each.
void Image::composePicture(const Rect& r, int w, int h, std::vector<uint8_t>& rgba) const {
    const SliceGrid g = sliceGrid(r);
    const render::Texture& t = *sprite_->texture;
    const std::vector<uint8_t>& src = t.pixels();
    const int tw = t.width(), th = t.height();
    // Where a band starts along one axis, and the coordinate's uv in it.
    auto along = [](const float* edges, const float* uvs, int bands, float at) {
        // Stops at the last band in use, which is the whole axis when sliceGrid merged it. A band
        // of no width returns its starting uv to avoid dividing by zero.
        int i = 0;
        while (i + 1 < bands && at >= edges[i + 1]) ++i;
        float span = edges[i + 1] - edges[i];
        return span > 0 ? uvs[i] + (uvs[i + 1] - uvs[i]) * (at - edges[i]) / span : uvs[i];
    };
    rgba.assign(size_t(w) * h * 4, 0);
    for (int py = 0; py < h; ++py) {
        // Pixel centres, row 0 at the top as the picture is stored.
        float y = r.y + r.height - (float(py) + 0.5f) * r.height / float(h);
        // Texel centres lie at half positions, hence the 0.5: v = 0.5 in a texture 4 high gives
        // 1.5, an even mix of rows 1 and 2.
        float ty = along(g.ys, g.vs, g.ny, y) * float(th) - 0.5f;
        int y0 = int(std::floor(ty));
        float fy = ty - float(y0);
        // At the texture's edges both samples clamp to the outermost row, so nothing outside the
        // pixel array is read.
        int ya = std::clamp(y0, 0, th - 1), yb = std::clamp(y0 + 1, 0, th - 1);
        for (int px = 0; px < w; ++px) {
            float x = r.x + (float(px) + 0.5f) * r.width / float(w);
            float tx = along(g.xs, g.us, g.nx, x) * float(tw) - 0.5f;
            int x0 = int(std::floor(tx));
            float fx = tx - float(x0);
            int xa = std::clamp(x0, 0, tw - 1), xb = std::clamp(x0 + 1, 0, tw - 1);
            const uint8_t* p00 = &src[(size_t(ya) * tw + xa) * 4];
            const uint8_t* p10 = &src[(size_t(ya) * tw + xb) * 4];
            const uint8_t* p01 = &src[(size_t(yb) * tw + xa) * 4];
            const uint8_t* p11 = &src[(size_t(yb) * tw + xb) * 4];
            uint8_t* out = &rgba[(size_t(py) * w + px) * 4];
            for (int c = 0; c < 4; ++c) {
                float top = float(p00[c]) + (float(p10[c]) - float(p00[c])) * fx;
                float bottom = float(p01[c]) + (float(p11[c]) - float(p01[c])) * fx;
                out[c] = uint8_t(std::lround(std::clamp(top + (bottom - top) * fy, 0.0f, 255.0f)));
            }
        }
    }
}

// Makes picture_ valid for this rectangle and scale, trying the cheapest source first: the
// placement used last time, the same placement under a rebuilt key, a picture already in the
// atlas, then a new one. False means the caller must draw the ordinary mesh.
bool Image::pictureCurrent(const Rect& r, float ppu) {
    render::GlyphAtlas& atlas = render::GlyphAtlas::shared();
    // The same mesh at the same scale: the picture found last time, without
    // making its key again (this runs every frame for every such image).
    if (hasPicture_ && pictureMeshVersion_ == mesh_.version && picturePpu_ == ppu &&
        atlas.page(picture_.page, picture_.generation)) {
        atlas.touch(picture_.page);
        return true;
    }
    // The picture is sized in whole screen pixels: 100.4 units at 1.5 pixels per unit round from
    // 150.6 to 151.
    const int w = int(std::lround(r.width * ppu)), h = int(std::lround(r.height * ppu));
    std::string key(1, '\xFD');  // no glyph, image or string key starts so
    const Sprite& sp = *sprite_;
    const uint64_t id = sp.texture->id(), version = sp.texture->version();
    const float shape[7] = {sp.border.x, sp.border.y, sp.border.z, sp.border.w, borderScale_, r.width, r.height};
    // The raw bytes of everything that shapes the picture form the key, so images with equal
    // values share one. Colour is absent on purpose: differently coloured images can use the same
    // picture.
    key.append(reinterpret_cast<const char*>(&id), sizeof id);
    key.append(reinterpret_cast<const char*>(&version), sizeof version);
    key.append(reinterpret_cast<const char*>(shape), sizeof shape);
    key.append(reinterpret_cast<const char*>(&w), sizeof w);
    key.append(reinterpret_cast<const char*>(&h), sizeof h);
    // Reached when the mesh version moved but the picture did not, as after a colour change;
    // noting the new version restores the quick path.
    if (hasPicture_ && key == pictureKey_ && atlas.page(picture_.page, picture_.generation)) {
        atlas.touch(picture_.page);
        pictureMeshVersion_ = mesh_.version;
        picturePpu_ = ppu;
        return true;
    }
    hasPicture_ = false;
    if (const render::AtlasGlyph* g = atlas.findText(key)) {
        picture_ = *g;
        pictureKey_ = std::move(key);
        hasPicture_ = true;
        pictureMeshVersion_ = mesh_.version;
        picturePpu_ = ppu;
        return true;
    }
    // A refusal is remembered by mesh version, so the costly composing is not repeated each frame
    // for a picture that could not be placed.
    if (pictureTriedFor_ == mesh_.version || !render::GlyphAtlas::takesText(w, h, atlas.pageSize())) {
        pictureTriedFor_ = mesh_.version;
        return false;
    }
    std::vector<uint8_t> rgba;
    composePicture(r, w, h, rgba);
    const render::AtlasGlyph& g = atlas.placePicture(key, w, h, rgba);
    if (g.page < 0) {
        pictureTriedFor_ = mesh_.version;
        return false;
    }
    picture_ = g;
    pictureKey_ = std::move(key);
    hasPicture_ = true;
    pictureMeshVersion_ = mesh_.version;
    picturePpu_ = ppu;
    return true;
}

// Falls back to the ordinary mesh whenever a condition for the picture fails, so the caller gets
// drawable geometry either way.
const GraphicMesh& Image::atlasMesh(GraphicMesh& scratch, float ppu) {
    const GraphicMesh& m = mesh(scratch, ppu);
    ppu = ppu > 0 ? ppu : 1.0f;
    const Sprite* sp = sprite_.get();
    if (type_ != ImageType::Sliced || !sp || sp->border == glm::vec4(0.0f) || !sp->texture || m.indices.empty() ||
        !render::GlyphAtlas::takesImage(*sp->texture))
        return m;
    // Shown unchanged since an earlier frame, so a picture is worth making.
    if (render::GlyphAtlas::shared().frame() <= meshSince_) return m;
    // mesh() above has just brought meshKey_ up to date, so its rectangle and colour match the
    // geometry being replaced.
    const Rect r = meshKey_.rect;
    if (r.width <= 0 || r.height <= 0 || !pictureCurrent(r, ppu)) return m;
    const render::Texture* page = render::GlyphAtlas::shared().page(picture_.page, picture_.generation);
    const glm::vec4 color = meshKey_.color;
    // The quad is rebuilt if its rectangle, colour or place on the atlas changed; otherwise its
    // version stays put and what a canvas derived from it remains usable.
    if (pictureMesh_.vertices.empty() || !(pictureRect_ == r) || pictureColor_ != color || picturePage_ != page ||
        pictureUv_ != picture_.uvMin) {
        uint64_t version = pictureMesh_.version;
        pictureMesh_.clear();
        pictureMesh_.version = version + 1;
        // The picture's row 0 is the rectangle's top, as uvMin is the quad's.
        pictureMesh_.addQuad(r.min(), r.max(), picture_.uvMin, picture_.uvMax, color);
        pictureMesh_.texture = page;
        pictureRect_ = r;
        pictureColor_ = color;
        picturePage_ = page;
        pictureUv_ = picture_.uvMin;
    }
    return pictureMesh_;
}

// Builds a fan from the centre to points along the rectangle's outline, sweeping from the top
// through the filled share of a full turn.
void Image::populateRadial(GraphicMesh& mesh, const Rect& r, const glm::vec4& c) {
    if (fillAmount_ <= 0) return;
    glm::vec2 centre = r.center();
    float hw = r.width * 0.5f, hh = r.height * 0.5f;
    auto pointAt = [&](float a) {  // a: radians from the top, clockwise
        glm::vec2 d{std::sin(a), std::cos(a)};
        // Stretches the direction until it meets the nearer side. With half sizes 50 and 20 at 45
        // degrees, the limits are about 70.7 and 28.3, so the point lands 20 right and 20 up, on
        // the top edge.
        float k = std::min(std::fabs(d.x) > 1e-6f ? hw / std::fabs(d.x) : 1e9f,
                           std::fabs(d.y) > 1e-6f ? hh / std::fabs(d.y) : 1e9f);
        return centre + d * k;
    };
    const float twoPi = 6.28318530718f;
    float total = fillAmount_ * twoPi;
    std::vector<float> angles;
    const int steps = 48;
    for (int i = 0; i <= steps; ++i) angles.push_back(total * i / steps);
    // Exact corners keep the outline on the rectangle.
    float corner = std::atan2(hw, hh);
    // On a square the corners lie at 45, 135, 225 and 315 degrees; half a fill ends at 180 and
    // takes the first two.
    for (float a : {corner, twoPi * 0.5f - corner, twoPi * 0.5f + corner, twoPi - corner})
        if (a < total) angles.push_back(a);
    // The corners were appended after the even steps; without sorting, the fan would join points
    // out of order and overlap itself.
    std::sort(angles.begin(), angles.end());
    std::vector<glm::vec2> pts{centre}, uvs;
    // Negating the angle mirrors the sweep left to right; the corner angles are symmetric about
    // the top, so they still meet the corners.
    for (float a : angles) pts.push_back(pointAt(clockwise_ ? a : -a));
    for (auto p : pts) uvs.push_back({(p.x - r.x) / r.width, 1.0f - (p.y - r.y) / r.height});
    mesh.addFan(pts, uvs, c);
}

}  // namespace engine::ui
