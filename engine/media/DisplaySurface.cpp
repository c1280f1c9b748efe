/*
 * Picks one of three sources each late update: the player's texture drawn on the GPU, its frame
 * uploaded from memory, or the default picture. The dirty flag forces a fresh upload after a
 * change of player, target or attachment; otherwise the frame version decides.
 */
#include "engine/media/DisplaySurface.h"

#include "engine/media/MediaPlayer.h"
#include "engine/render/Texture.h"

namespace engine::media {

void DisplaySurface::setPlayer(MediaPlayer* player) {
    player_ = player;
    dirty_ = true;
}

MediaPlayer* DisplaySurface::player() const {
    if (player_) return player_.get();
    return object().getComponentInParent<MediaPlayer>();
}

void DisplaySurface::setTarget(std::shared_ptr<VideoTextureSink> target) {
    // Must run before the target is replaced, while the old texture is still the attached one.
    detach();
    target_ = std::move(target);
    dirty_ = true;
}

void DisplaySurface::setSurfaceSize(float width, float height) {
    if (width > 0 && height > 0) {
        surfaceWidth_ = width;
        surfaceHeight_ = height;
    }
}

void DisplaySurface::setDefaultPicture(VideoImage picture) {
    default_ = std::move(picture);
    if (showingDefault_) dirty_ = true;
}

glm::vec4 DisplaySurface::contentRect() const {
    if (scaleMode_ == ScaleMode::Stretch || shownWidth_ <= 0 || shownHeight_ <= 0) return {0, 0, 1, 1};
    float picture = float(shownWidth_) / float(shownHeight_);
    float surface = surfaceWidth_ / surfaceHeight_;
    if (picture > surface) {
        // Wider picture: full width, bars above and below. A 2:1 picture on a 16:9 surface gets h
        // = 0.889 and starts at y = 0.056.
        float h = surface / picture;
        return {0, (1 - h) / 2, 1, h};
    }
    // Narrower picture: full height, bars at the sides. 4:3 on 16:9 gives w = 0.75 and x = 0.125.
    float w = picture / surface;
    return {(1 - w) / 2, 0, w, 1};
}

void DisplaySurface::onEnable() {
    dirty_ = true;
    onSurfaceEnable();
}

void DisplaySurface::show(const VideoImage& image) {
    // Recorded even for an empty image, whose 0 x 0 size makes contentRect() return the whole
    // surface.
    shownWidth_ = image.width;
    shownHeight_ = image.height;
    if (target_ && !image.empty()) target_->upload(image);
}

void DisplaySurface::detach() {
    render::TexturePtr texture = drawnInto_.lock();
    if (MediaPlayer* p = drawnBy_.get()) p->detachPictureTarget(texture.get());
    if (texture) texture->setRenderTarget(false);
    if (texture || drawnBy_) dirty_ = true;
    drawnBy_ = nullptr;
    drawnInto_.reset();
}

void DisplaySurface::onDisable() {
    onSurfaceDisable();
    detach();
}

void DisplaySurface::onDestroy() {
    onSurfaceDestroy();
    detach();
}

void DisplaySurface::onLateUpdate() {
    onBeforePicture();
    takePicture();
    onAfterPicture();
}

void DisplaySurface::takePicture() {
    MediaPlayer* p = player();
    render::TexturePtr gpuTexture = p && p->drawsOnGpu() && target_ ? target_->pictureTexture() : nullptr;
    bool ready = p && p->hasFrame();
    // A surface moved to another player, or one that lost its picture, takes its texture back.
    if (drawnBy_.get() != p || drawnInto_.lock() != gpuTexture || !ready) detach();
    if (ready && gpuTexture) {
        // Attached once; later frames only refresh the size and version.
        if (!drawnBy_) {
            p->attachPictureTarget(gpuTexture);
            drawnBy_ = p;
            drawnInto_ = gpuTexture;
        }
        shownWidth_ = gpuTexture->width();
        shownHeight_ = gpuTexture->height();
        shownVersion_ = p->frameVersion();
        showingDefault_ = false;
        dirty_ = false;
        return;
    }
    if (ready) {
        // Skips the upload when this version is already on the target.
        if (!dirty_ && !showingDefault_ && p->frameVersion() == shownVersion_) return;
        show(p->frame());
        shownVersion_ = p->frameVersion();
        showingDefault_ = false;
        dirty_ = false;
        return;
    }
    if (showingDefault_ && !dirty_) return;
    show(default_);
    showingDefault_ = true;
    dirty_ = false;
}

}  // namespace engine::media
