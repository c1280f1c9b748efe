#include "local/StereoHalves.h"

namespace StereoHalves {

using engine::media::StereoLayout;

glm::vec4 EyeRect(StereoLayout layout, bool swapEyes, std::optional<engine::render::Eye> eye) {
    const bool right = (eye == engine::render::Eye::Right) != swapEyes;
    switch (layout) {
        case StereoLayout::SideBySide: return right ? glm::vec4{0.5f, 0, 0.5f, 1} : glm::vec4{0, 0, 0.5f, 1};
        case StereoLayout::TopBottom: return right ? glm::vec4{0, 0.5f, 1, 0.5f} : glm::vec4{0, 0, 1, 0.5f};
        case StereoLayout::Mono: break;
    }
    return {0, 0, 1, 1};
}

}  // namespace StereoHalves
