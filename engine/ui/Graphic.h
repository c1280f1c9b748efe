#pragma once
// Base of everything the UI draws: a colour (RGBA, 0..1) and whether it takes
// pointer hits.
#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace engine::ui {

class Graphic : public Component {
public:
    glm::vec4 color() const { return color_; }
    void setColor(const glm::vec4& c) { color_ = c; }
    float alpha() const { return color_.a; }
    void setAlpha(float a) { color_.a = a; }

    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool on) { raycastTarget_ = on; }

private:
    glm::vec4 color_{1.0f, 1.0f, 1.0f, 1.0f};
    bool raycastTarget_ = true;
};

}  // namespace engine::ui
