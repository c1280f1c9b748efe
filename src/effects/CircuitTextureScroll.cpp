/*
 * Takes the material and its starting offset once at start, then moves only the y offset in the
 * late update, scaled by frame time; without a material it stays idle.
 */
#include "effects/CircuitTextureScroll.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

void CircuitTextureScroll::onStart() {
    ps = getComponent<engine::render::ParticleSystem>();
    if (!ps) {
        engine::Log::warning("CircuitTextureScroll==>no particle system on " + name() + ", nothing to scroll");
        return;
    }
    particleMaterial = ps->material();
    if (particleMaterial) partOffset = particleMaterial->mainTextureOffset();
}

void CircuitTextureScroll::onLateUpdate() {
    if (!particleMaterial) return;
    float y = partOffset.y + partTextureScrollSpeed * float(engine().time().deltaTime());
    // With y at -0.99, speed -1 and a 0.02 s frame, -1.01 becomes 0.
    if (y <= -1.0f) y = 0.0f;
    partOffset.y = y;
    particleMaterial->setMainTextureOffset({partOffset.x, y});
}
