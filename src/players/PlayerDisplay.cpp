/*
 * Puts a player's pictures into one texture that both the display's material and its raw image
 * show. onCreate makes the texture and gives the surface a sink writing to it. setMaterial may run
 * before or after that, since whichever comes second binds the texture to the material.
 * onBeforePicture passes the rectangle's size to the surface, and onAfterPicture uses the content
 * rectangle to place the raw image.
 */
#include "players/PlayerDisplay.h"

#include "engine/core/SceneObject.h"
#include "engine/media/VideoTextureSink.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"

namespace {

// Writes each picture into one texture (the renderer re-uploads it when its
// version changes), or lets a player drawing on the GPU draw into it.
class TextureSink final : public engine::media::VideoTextureSink {
public:
    explicit TextureSink(engine::render::TexturePtr texture) : texture_(std::move(texture)) {}
    void upload(const engine::media::VideoImage& image) override {
        // Four bytes per pixel: 640 x 360 needs 921600. A shorter buffer is dropped and the
        // texture keeps its last picture.
        if (image.empty() || image.rgba.size() < size_t(image.width) * size_t(image.height) * 4) return;
        texture_->setPixels(image.width, image.height, image.rgba);
    }
    engine::render::TexturePtr pictureTexture() override { return texture_; }

private:
    engine::render::TexturePtr texture_;
};

}  // namespace

void PlayerDisplay::onCreate() {
    texture_ = engine::render::Texture::create(2, 2, {0, 0, 0, 255});
    setTarget(std::make_shared<TextureSink>(texture_));
    if (material_) material_->setMainTexture(texture_);
    if (engine::ui::RawImage* raw = RawImage_Video.get()) raw->setTexture(texture_);
}

void PlayerDisplay::setMaterial(const engine::render::MaterialPtr& material) {
    // Each display writes its own picture: share the look, not the texture.
    material_ = material ? material->clone() : nullptr;
    if (material_ && texture_) material_->setMainTexture(texture_);
}

engine::media::VideoImage PlayerDisplay::ToPicture(const engine::render::TexturePtr& texture) {
    engine::media::VideoImage image;
    if (!texture || texture->pixels().size() != size_t(texture->width()) * size_t(texture->height()) * 4) return image;
    image.width = texture->width();
    image.height = texture->height();
    image.rgba = texture->pixels();
    return image;
}

bool PlayerDisplay::isSideBySide() const { return material_ && material_->shader() == kSideBySideShader; }

void PlayerDisplay::onBeforePicture() {
    engine::ui::Rect r = engine::ui::rectOf(object()).rect();
    setSurfaceSize(r.width, r.height);
}

void PlayerDisplay::onAfterPicture() {
    engine::ui::RawImage* raw = RawImage_Video.get();
    if (!raw) return;
    if (raw->texture() != texture_) raw->setTexture(texture_);
    raw->setUvRect(isSideBySide() ? glm::vec4(0, 0, 0.5f, 1) : glm::vec4(0, 0, 1, 1));
    glm::vec4 c = contentRect();
    engine::ui::RectTransform& rt = engine::ui::rectOf(raw->object());
    // The content rectangle is x, y, width, height as fractions: (0, 0.125, 1, 0.75) gives anchors
    // (0, 0.125) to (1, 0.875). Zero size delta and position then put the edges exactly on the
    // anchors.
    rt.setAnchors({c.x, c.y}, {c.x + c.z, c.y + c.w});
    rt.setSizeDelta({0, 0});
    rt.setAnchoredPosition({0, 0});
}
