/*
 * Each update ages and moves the particles, drops the expired ones and then spawns new ones;
 * collect only reads them, so several cameras can draw the same state. Positions are kept in world
 * space, so moving the emitter leaves particles already spawned where they are.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"

namespace engine::render {

float ParticleSystem::nextRandom() {
    // The product wraps modulo 2^32; the top 24 bits fit a float exactly, so the result stays
    // below 1.
    seed_ = seed_ * 1664525u + 1013904223u;
    return float(seed_ >> 8) / float(1u << 24);
}

void ParticleSystem::onUpdate() {
    float dt = float(engine().time().deltaTime());
    for (Particle& p : particles_) {
        p.age += dt;
        p.position += velocity * dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [&](const Particle& p) { return p.age >= lifetime; }),
                     particles_.end());
    // Fractions carry over: at 20 per second, a 0.03 s frame adds 0.6, so the second frame spawns
    // one and keeps 0.2.
    emitDebt_ += emissionRate * dt;
    while (emitDebt_ >= 1.0f) {
        emitDebt_ -= 1.0f;
        // The debt is paid even when full, so no burst follows once room appears.
        if (particles_.size() >= maxParticles) continue;
        glm::vec3 local{(nextRandom() - 0.5f) * boxSize.x, (nextRandom() - 0.5f) * boxSize.y,
                        (nextRandom() - 0.5f) * boxSize.z};
        particles_.push_back({transform().transformPoint(local), 0.0f});
    }
}

void ParticleSystem::collect(const CameraView& view, DrawList& out) {
    if (particles_.empty() || !view.camera || !material_) return;
    glm::vec3 right = view.camera->transform().right() * (size * 0.5f);
    glm::vec3 up = view.camera->transform().up() * (size * 0.5f);
    scratch_.vertices.clear();
    scratch_.indices.clear();
    for (const Particle& p : particles_) {
        float fade = 1.0f - p.age / lifetime;
        glm::vec4 c = startColor * material_->color();
        c.a *= fade;
        uint32_t base = uint32_t(scratch_.vertices.size());
        scratch_.vertices.push_back({p.position - right - up, {0, 1}, c});
        scratch_.vertices.push_back({p.position + right - up, {1, 1}, c});
        scratch_.vertices.push_back({p.position + right + up, {1, 0}, c});
        scratch_.vertices.push_back({p.position - right + up, {0, 0}, c});
        scratch_.indices.insert(scratch_.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    DrawCommand state;
    TexturePtr tex = material_->mainTexture();
    state.texture = tex.get();
    state.uvOffset = material_->mainTextureOffset();
    state.uvScale = material_->mainTextureScale();
    // Vertices already hold world positions and the material's colour, hence the identity matrix
    // and white tint.
    out.addMesh(scratch_, glm::mat4(1.0f), glm::vec4(1.0f), state);
}

}  // namespace engine::render
