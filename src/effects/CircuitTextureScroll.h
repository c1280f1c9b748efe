#pragma once
// Scrolls the main texture of its particle system's material downwards so a
// circuit pattern seems to flow; the offset wraps from -1 back to 0.
#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"

class CircuitTextureScroll : public engine::Component {
public:
    engine::Ref<engine::render::ParticleSystem> ps;
    engine::render::MaterialPtr particleMaterial;
    glm::vec2 partOffset{0.0f};
    float partTextureScrollSpeed = -1.0f;

protected:
    void onStart() override;
    void onLateUpdate() override;
};
