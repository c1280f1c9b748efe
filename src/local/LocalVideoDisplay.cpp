#include "local/LocalVideoDisplay.h"

#include "engine/ui/RectTransform.h"

void LocalVideoDisplay::onCreate() {
    if (!target()) setTarget(std::make_shared<engine::media::RenderTextureSink>(engine::render::Texture::create(2, 2)));
    if (engine::ui::RawImage* raw = RawImage_Video.get())
        if (auto* t = dynamic_cast<engine::media::RenderTextureSink*>(target().get())) raw->setTexture(t->texture());
}

void LocalVideoDisplay::onBeforePicture() {
    engine::ui::Rect area = engine::ui::rectOf(object()).rect();
    setSurfaceSize(area.width, area.height);
}

void LocalVideoDisplay::onAfterPicture() {
    engine::ui::RawImage* raw = RawImage_Video.get();
    if (!raw) return;
    glm::vec4 c = contentRect();
    engine::ui::RectTransform& r = engine::ui::rectOf(raw->object());
    r.setAnchors({c.x, c.y}, {c.x + c.z, c.y + c.w});
    r.setSizeDelta({0, 0});
    r.setAnchoredPosition({0, 0});
    raw->setUvRect(sourceRect);
    // The texture keeps the last picture after a close: show nothing instead.
    raw->setEnabled(!showingDefault());
}
