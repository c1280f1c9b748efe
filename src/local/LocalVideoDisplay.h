#pragma once
// A flat display of the local player: puts the player's picture into a
// texture shown by a raw image and keeps that image at the picture's shape
// inside the display's rectangle. sourceRect picks the part of the picture
// shown (the left half of a side-by-side 3D video, for one eye's view) while
// the frame as a whole keeps its aspect ratio.
#include <glm/vec4.hpp>

#include "engine/media/DisplaySurface.h"
#include "engine/media/RenderTextureSink.h"
#include "engine/media/VideoFormatProbe.h"
#include "engine/ui/RawImage.h"

class LocalVideoDisplay : public engine::media::DisplaySurface {
public:
    engine::Ref<engine::ui::RawImage> RawImage_Video;
    glm::vec4 sourceRect{0, 0, 1, 1};  // uv: x, y from the top-left, width, height
    bool followsLayout = false;
    engine::media::StereoLayout layout = engine::media::StereoLayout::Mono;
    bool swapEyes = false;

protected:
    void onCreate() override;
    void onBeforePicture() override;
    void onAfterPicture() override;
};
