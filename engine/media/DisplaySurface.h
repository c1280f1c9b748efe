#pragma once
// Shows a player's video on a texture target. Before the player has a
// picture of its current media (and after it closes) the default picture is
// shown. Uploads happen after the frame's updates, only when the picture
// changed. The scale mode tells the drawing code which part of the surface
// the picture covers (contentRect, normalised 0..1, origin bottom-left).
// When the player draws on the GPU and the target offers its texture, the
// player draws every picture straight into that texture instead.
#include <cstdint>
#include <memory>

#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/media/VideoImage.h"
#include "engine/media/VideoTextureSink.h"

namespace engine::media {

class MediaPlayer;

enum class ScaleMode { FitInside, Stretch };

class DisplaySurface : public Component {
public:
    // Without a player set, the first one on this object or above it is used.
    void setPlayer(MediaPlayer* player);
    MediaPlayer* player() const;
    void setTarget(std::shared_ptr<VideoTextureSink> target);
    const std::shared_ptr<VideoTextureSink>& target() const { return target_; }

    ScaleMode scaleMode() const { return scaleMode_; }
    void setScaleMode(ScaleMode mode) { scaleMode_ = mode; }
    // The surface's size in any unit; only its aspect ratio matters.
    void setSurfaceSize(float width, float height);
    void setDefaultPicture(VideoImage picture);
    const VideoImage& defaultPicture() const { return default_; }

    // (x, y, width, height) of the picture within the surface.
    glm::vec4 contentRect() const;
    bool showingDefault() const { return showingDefault_; }
    std::uint64_t shownVersion() const { return shownVersion_; }

protected:
    // The engine's hooks are sealed: the surface's own work cannot be left out
    // by a subclass that forgets a base call. Subclasses use these instead.
    // Each frame after the updates: before the surface takes the player's
    // picture (set the surface size, the scale mode) ...
    virtual void onBeforePicture() {}
    // ... and after it, with contentRect() up to date (lay out what shows it).
    virtual void onAfterPicture() {}
    // After the surface's own enable; before its own disable and destroy
    // (the player's texture is still attached then).
    virtual void onSurfaceEnable() {}
    virtual void onSurfaceDisable() {}
    virtual void onSurfaceDestroy() {}

    void onEnable() final;
    void onLateUpdate() final;
    void onDisable() final;
    void onDestroy() final;

private:
    void takePicture();
    void show(const VideoImage& image);
    // Hands the texture back from the player it was attached to, its content
    // back on the CPU for the default picture.
    void detach();

    Ref<MediaPlayer> player_;
    std::shared_ptr<VideoTextureSink> target_;
    ScaleMode scaleMode_ = ScaleMode::FitInside;
    float surfaceWidth_ = 16, surfaceHeight_ = 9;
    VideoImage default_;
    int shownWidth_ = 0, shownHeight_ = 0;
    bool showingDefault_ = false;
    bool dirty_ = true;
    std::uint64_t shownVersion_ = 0;
    Ref<MediaPlayer> drawnBy_;  // the player drawing into the target's texture
    std::weak_ptr<render::Texture> drawnInto_;
};

}  // namespace engine::media
