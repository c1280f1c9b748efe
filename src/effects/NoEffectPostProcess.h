#pragma once
// Gives its camera an image step that leaves the picture as it is.
#include "engine/render/ImageEffect.h"

class NoEffectPostProcess : public engine::render::ImageEffect {
public:
    void onRenderImage(engine::render::Texture& source, engine::render::Texture& destination,
                       engine::render::Renderer& renderer) override;
};
