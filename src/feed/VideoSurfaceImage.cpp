/*
 * Shows video frames as an image fitted inside its parent's DisplaySurface. Uploaded pixels go
 * into one texture, and onLateUpdate gives the surface its size before reading back the area to
 * fill.
 */
#include "feed/VideoSurfaceImage.h"

#include "engine/core/SceneObject.h"
#include "engine/media/DisplaySurface.h"
#include "engine/ui/RectTransform.h"

// The material's texture offset and scale become the image's UV rectangle; without a material the
// whole texture is shown.
void VideoSurfaceImage::setMaterial(engine::render::MaterialPtr material) {
    material_ = std::move(material);
    if (material_) {
        glm::vec2 o = material_->mainTextureOffset(), s = material_->mainTextureScale();
        setUvRect({o.x, o.y, s.x, s.y});
    } else {
        setUvRect({0, 0, 1, 1});
    }
}

void VideoSurfaceImage::upload(const engine::media::VideoImage& image) {
    // An empty frame leaves the previous picture standing.
    if (image.empty()) return;
    if (!texture()) setTexture(engine::render::Texture::fromPixels(image.width, image.height, image.rgba));
    else texture()->setPixels(image.width, image.height, image.rgba);
}

engine::render::TexturePtr VideoSurfaceImage::pictureTexture() {
    // A 2 by 2 texture is made when none exists yet.
    if (!texture()) setTexture(engine::render::Texture::create(2, 2));
    return texture();
}

void VideoSurfaceImage::onLateUpdate() {
    engine::SceneObject* parent = object().parent();
    if (!parent) return;
    auto* surface = parent->getComponent<engine::media::DisplaySurface>();
    if (!surface) return;
    engine::ui::RectTransform& area = engine::ui::rectOf(*parent);
    engine::ui::Rect r = area.rect();
    if (r.width > 0 && r.height > 0) surface->setSurfaceSize(r.width, r.height);
    glm::vec4 c = surface->contentRect();
    engine::ui::RectTransform& mine = engine::ui::rectOf(object());
    // A content rectangle of (0, 0.25, 1, 0.5) gives anchors (0, 0.25) to (1, 0.75); the zero size
    // delta and position then make the image fill them exactly.
    mine.setAnchors({c.x, c.y}, {c.x + c.z, c.y + c.w});
    mine.setSizeDelta({0, 0});
    mine.setAnchoredPosition({0, 0});
}
