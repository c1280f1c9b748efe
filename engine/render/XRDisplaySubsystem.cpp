/*
 * Derives the eye texture size from screen size and scale; unusable input leaves the previous
 * values.
 */
#include "engine/render/XRDisplaySubsystem.h"

#include <algorithm>
#include <cmath>

namespace engine::xr {

void XRDisplaySubsystem::setEyeTextureResolutionScale(float scale) {
    // std::clamp would let NaN through.
    if (!std::isfinite(scale)) return;
    scale_ = std::clamp(scale, 0.1f, 2.0f);
}

// 1921 at scale 0.5 is 960.5, rounded to 961.
int XRDisplaySubsystem::eyeTextureWidth() const { return std::max(1, int(std::lround(screenWidth_ * scale_))); }
int XRDisplaySubsystem::eyeTextureHeight() const { return std::max(1, int(std::lround(screenHeight_ * scale_))); }

void XRDisplaySubsystem::setScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    screenWidth_ = width;
    screenHeight_ = height;
}

}  // namespace engine::xr
