#pragma once
// A raw image that shows each eye of the stereo display its own part of a
// stereo picture (see StereoHalves), and optionally its own texture (a view
// rendered once per eye). uvRect() is the whole picture's frame; the eye's
// part is taken inside it.
#include "engine/media/VideoFormatProbe.h"
#include "engine/ui/RawImage.h"

class EyeRawImage : public engine::ui::RawImage {
public:
    engine::media::StereoLayout layout = engine::media::StereoLayout::Mono;
    bool swapEyes = false;
    // Drawn for the right eye instead of texture() when set.
    engine::render::TexturePtr rightEyeTexture;

    // The uv rectangle drawn in the pass being drawn now.
    glm::vec4 currentUvRect() const;
    void populate(engine::ui::GraphicMesh& mesh, float pixelsPerUnit) override;
};
