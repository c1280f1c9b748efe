#pragma once
// A small CPU particle emitter: particles rise from a box at a steady rate,
// live for a fixed time and draw as camera-facing quads with the system's
// renderer material (its main texture offset included).
#include <cstdint>
#include <vector>

#include "engine/render/Drawable.h"
#include "engine/render/Material.h"

namespace engine::render {

class ParticleSystem : public Drawable {
public:
    float emissionRate = 20.0f;  // per second
    float lifetime = 2.0f;
    glm::vec3 velocity{0.0f, 1.0f, 0.0f};
    float size = 0.2f;
    glm::vec3 boxSize{1.0f, 0.0f, 1.0f};
    glm::vec4 startColor{1.0f};
    size_t maxParticles = 500;

    // The renderer's own material instance.
    MaterialPtr material() const { return material_; }
    void setMaterial(MaterialPtr m) { material_ = std::move(m); }
    size_t particleCount() const { return particles_.size(); }

    void collect(const CameraView& view, DrawList& out) override;

protected:
    void onUpdate() override;

private:
    struct Particle {
        glm::vec3 position;
        float age;
    };
    float nextRandom();

    MaterialPtr material_ = std::make_shared<Material>("Particles/Additive");
    std::vector<Particle> particles_;
    float emitDebt_ = 0.0f;
    uint32_t seed_ = 0x9e3779b9u;
    Mesh scratch_;
};

}  // namespace engine::render
