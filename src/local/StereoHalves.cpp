/*
 * Picks the uv rectangle of the half an eye sees, shrunk slightly at the seam between the halves.
 */
#include "local/StereoHalves.h"

namespace StereoHalves {

using engine::media::StereoLayout;

glm::vec4 EyeRect(StereoLayout layout, bool swapEyes, std::optional<engine::render::Eye> eye, glm::ivec2 size) {
    // An absent eye never equals Right, so it counts as the left one; swapping then sends it to
    // the right half.
    const bool right = (eye == engine::render::Eye::Right) != swapEyes;
    switch (layout) {
        case StereoLayout::SideBySide: {
            // For a width of 1000, t is 0.0005: the left half ends at 0.4995 and the right begins
            // at 0.5005. An unknown size gives no inset.
            const float t = size.x > 0 ? 0.5f / float(size.x) : 0.0f;
            return right ? glm::vec4{0.5f + t, 0, 0.5f - t, 1} : glm::vec4{0, 0, 0.5f - t, 1};
        }
        case StereoLayout::TopBottom: {
            const float t = size.y > 0 ? 0.5f / float(size.y) : 0.0f;
            return right ? glm::vec4{0, 0.5f + t, 1, 0.5f - t} : glm::vec4{0, 0, 1, 0.5f - t};
        }
        case StereoLayout::Mono: break;
    }
    return {0, 0, 1, 1};
}

}  // namespace StereoHalves
