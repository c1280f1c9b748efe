/*
 * Copies the source image to the destination with a single blit and no other step.
 */
#include "effects/NoEffectPostProcess.h"

#include "engine/render/Renderer.h"

void NoEffectPostProcess::onRenderImage(engine::render::Texture& source, engine::render::Texture& destination,
                                        engine::render::Renderer& renderer) {
    renderer.blit(source, &destination);
}
