#pragma once
#include <glm/vec3.hpp>

namespace engine::render {

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f};  // normalised, or zero for "no ray"
    glm::vec3 point(float distance) const { return origin + direction * distance; }
};

}  // namespace engine::render
