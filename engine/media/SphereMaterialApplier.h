#pragma once
// Points a sphere's material at a player's video, for panoramic media: the
// whole picture wraps the sphere, so it always stretches. Without a target
// set, it uses a texture sink among the components of its own object (the
// sphere's renderer, when it offers one).
#include "engine/media/DisplaySurface.h"

namespace engine::media {

class SphereMaterialApplier : public DisplaySurface {
public:
    SphereMaterialApplier() { setScaleMode(ScaleMode::Stretch); }
    // Binds to player (the feed re-binds it to whichever player is in the centre).
    void bind(MediaPlayer* player) { setPlayer(player); }

protected:
    void onCreate() override;
    void onBeforePicture() override;
};

}  // namespace engine::media
