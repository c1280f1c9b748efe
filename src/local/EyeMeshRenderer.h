#pragma once
// A mesh renderer for a stereo picture on a sphere or dome: the camera set
// as rightEyeCamera draws the right eye's part, every other camera the left
// eye's (see StereoHalves), through the material's texture offset and scale.
#include "engine/media/VideoFormatProbe.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"

class EyeMeshRenderer : public engine::render::MeshRenderer {
public:
    engine::media::StereoLayout layout = engine::media::StereoLayout::Mono;
    bool swapEyes = false;
    engine::Ref<engine::render::Camera> rightEyeCamera;

    void collect(const engine::render::CameraView& view, engine::render::DrawList& out) override;
};
