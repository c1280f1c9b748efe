#pragma once
// Which part of a stereo picture each eye sees: side by side puts the left
// eye on the left, top-bottom on top; swapping trades them. A mono picture
// is whole for both. A pass that is no eye of the stereo display (the mono
// window) shows the left eye's part.
#include <optional>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/media/VideoFormatProbe.h"
#include "engine/render/Camera.h"

namespace StereoHalves {

// uv rectangle: x, y from the top-left, width, height. With the picture's
// size given, a stereo half is pulled in by half a texel at the seam, so
// filtering never blends in the other eye's edge.
glm::vec4 EyeRect(engine::media::StereoLayout layout, bool swapEyes, std::optional<engine::render::Eye> eye,
                  glm::ivec2 pictureSize = {0, 0});

}  // namespace StereoHalves
