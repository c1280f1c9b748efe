#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

void Image::populate(GraphicMesh& mesh, float) {
    Rect r = rectTransform().rect();
    glm::vec4 c = drawColor();
    mesh.texture = sprite_ ? sprite_->texture.get() : nullptr;
    bool sliceable = sprite_ && sprite_->border != glm::vec4(0.0f);
    if (type_ == ImageType::Sliced && sliceable) {
        populateSliced(mesh, r, c, r.x + r.width);
    } else if (type_ == ImageType::Filled && fillMethod_ == FillMethod::Horizontal && sliceable) {
        if (fillAmount_ > 0) populateSliced(mesh, r, c, r.x + r.width * fillAmount_);
    } else if (type_ == ImageType::Filled && fillMethod_ == FillMethod::Radial360) {
        populateRadial(mesh, r, c);
    } else if (type_ == ImageType::Filled) {
        if (fillAmount_ <= 0) return;
        mesh.addQuad(r.min(), {r.x + r.width * fillAmount_, r.y + r.height}, {0, 0}, {fillAmount_, 1}, c);
    } else {
        mesh.addQuad(r.min(), r.max(), {0, 0}, {1, 1}, c);
    }
}

const GraphicMesh& Image::mesh(GraphicMesh&, float ppu) {
    MeshKey k;
    k.rect = rectTransform().rect();
    k.color = drawColor();
    if (const Sprite* sp = sprite_.get()) {
        k.sprite = sp;
        k.border = sp->border;
        if (const render::Texture* t = sp->texture.get()) {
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
    }
    return mesh_;
}

void Image::populateSliced(GraphicMesh& mesh, const Rect& r, const glm::vec4& c, float clipX) {
    const glm::vec4 b = sprite_->border;  // left, bottom, right, top (pixels)
    float w = float(sprite_->width()), h = float(sprite_->height());
    // Borders shrink evenly when the rectangle is smaller than both together.
    float sx = std::min(1.0f, r.width / std::max((b.x + b.z) * borderScale_, 1e-6f));
    float sy = std::min(1.0f, r.height / std::max((b.y + b.w) * borderScale_, 1e-6f));
    float s = std::min(sx, sy) * borderScale_;
    float xs[4] = {r.x, r.x + b.x * s, r.x + r.width - b.z * s, r.x + r.width};
    float ys[4] = {r.y, r.y + b.y * s, r.y + r.height - b.w * s, r.y + r.height};
    float us[4] = {0, b.x / w, 1 - b.z / w, 1};
    float vs[4] = {1, 1 - b.y / h, b.w / h, 0};  // v from the top
    // A middle band squeezed to nothing: the bands either side draw as one,
    // its texels included (a pill is three quads, not six), a change of
    // under a pixel from drawing the two halves apart.
    int nx = 3, ny = 3;
    if (xs[2] - xs[1] <= 1e-4f * std::max(r.width, 1.0f)) {
        xs[1] = xs[3];
        us[1] = us[3];
        nx = 1;
    }
    if (ys[2] - ys[1] <= 1e-4f * std::max(r.height, 1.0f)) {
        ys[1] = ys[3];
        vs[1] = vs[3];
        ny = 1;
    }
    for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix) {
            if (xs[ix + 1] <= xs[ix] || ys[iy + 1] <= ys[iy] || xs[ix] >= clipX) continue;
            float x1 = std::min(xs[ix + 1], clipX);
            float u1 = us[ix] + (us[ix + 1] - us[ix]) * (x1 - xs[ix]) / (xs[ix + 1] - xs[ix]);
            mesh.addQuad({xs[ix], ys[iy]}, {x1, ys[iy + 1]}, {us[ix], vs[iy + 1]}, {u1, vs[iy]}, c);
        }
}

void Image::populateRadial(GraphicMesh& mesh, const Rect& r, const glm::vec4& c) {
    if (fillAmount_ <= 0) return;
    glm::vec2 centre = r.center();
    float hw = r.width * 0.5f, hh = r.height * 0.5f;
    auto pointAt = [&](float a) {  // a: radians from the top, clockwise
        glm::vec2 d{std::sin(a), std::cos(a)};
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
    for (float a : {corner, twoPi * 0.5f - corner, twoPi * 0.5f + corner, twoPi - corner})
        if (a < total) angles.push_back(a);
    std::sort(angles.begin(), angles.end());
    std::vector<glm::vec2> pts{centre}, uvs;
    for (float a : angles) pts.push_back(pointAt(clockwise_ ? a : -a));
    for (auto p : pts) uvs.push_back({(p.x - r.x) / r.width, 1.0f - (p.y - r.y) / r.height});
    mesh.addFan(pts, uvs, c);
}

}  // namespace engine::ui
