#include "local/LocalVideoDisplay.h"

#include "engine/media/MediaPlayer.h"
#include "engine/ui/RectTransform.h"
#include "local/EyeRawImage.h"

void LocalVideoDisplay::onCreate() {
    if (!target()) setTarget(std::make_shared<engine::media::RenderTextureSink>(engine::render::Texture::create(2, 2)));
    if (engine::ui::RawImage* raw = RawImage_Video.get())
        if (auto* t = dynamic_cast<engine::media::RenderTextureSink*>(target().get())) raw->setTexture(t->texture());
}

void LocalVideoDisplay::onBeforePicture() {
    engine::ui::Rect area = engine::ui::rectOf(object()).rect();
    auto* eyes = followsLayout ? dynamic_cast<EyeRawImage*>(RawImage_Video.get()) : nullptr;
    if (eyes) {
        eyes->layout = layout;
        eyes->swapEyes = swapEyes;
    }
    // Half-width (half-height) stereo squeezes each eye into half the frame,
    // which then keeps the frame's shape; full-size stereo keeps each eye's
    // own. Fitting the whole picture into a surface twice as wide (side by
    // side) or twice as tall (top-bottom) gives the fractions of fitting one
    // eye's picture into this one.
    float w = area.width, h = area.height;
    const engine::media::MediaPlayer* p = player();
    const float aspect = p && p->videoHeight() > 0 ? float(p->videoWidth()) / float(p->videoHeight()) : 16.0f / 9.0f;
    if (eyes && layout == engine::media::StereoLayout::SideBySide && aspect >= 2.5f) w *= 2;
    if (eyes && layout == engine::media::StereoLayout::TopBottom && aspect <= 1.2f) h *= 2;
    setSurfaceSize(w, h);
}

void LocalVideoDisplay::onAfterPicture() {
    engine::ui::RawImage* raw = RawImage_Video.get();
    if (!raw) return;
    auto* eyes = followsLayout ? dynamic_cast<EyeRawImage*>(raw) : nullptr;
    glm::vec4 c = contentRect();
    engine::ui::RectTransform& r = engine::ui::rectOf(raw->object());
    r.setAnchors({c.x, c.y}, {c.x + c.z, c.y + c.w});
    r.setSizeDelta({0, 0});
    r.setAnchoredPosition({0, 0});
    raw->setUvRect(eyes ? glm::vec4{0, 0, 1, 1} : sourceRect);
    // The texture keeps the last picture after a close: show nothing instead.
    raw->setEnabled(!showingDefault());
}
