// The side-by-side stereo part of the render pass.
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/XRDisplaySubsystem.h"

namespace engine::render {

namespace {
// Set only while renderCameraStereo is drawing an eye. It belongs to the process, not to one
// RenderSystem, so instances share it.
std::optional<Eye> drawingEye;
}  // namespace

std::optional<Eye> RenderSystem::eyeBeingDrawn() { return drawingEye; }

void RenderSystem::prepareEyeTargets(const xr::XRDisplaySubsystem& display, bool clear) {
    const glm::ivec2 eyeSize{display.eyeTextureWidth(), display.eyeTextureHeight()};
    // A target is replaced when it is missing or the display's eye size has changed; otherwise the
    // same texture is reused from frame to frame.
    for (TexturePtr& target : eyeTargets_) {
        if (!target || target->width() != eyeSize.x || target->height() != eyeSize.y)
            target = Texture::createRenderTarget(eyeSize.x, eyeSize.y);
        if (clear) renderer_.setTarget(target.get(), {0, 0, eyeSize.x, eyeSize.y}, background_, true);
    }
}

// prepareEyeTargets has to run first with the same display, so that both targets exist at eyeSize.
void RenderSystem::renderCameraStereo(Camera& cam, const xr::XRDisplaySubsystem& display) {
    const glm::ivec2 eyeSize{display.eyeTextureWidth(), display.eyeTextureHeight()};
    // Canvases in front of the camera and screen-point conversions then work
    // in eye-texture pixels, as the eye sees them.
    cam.setScreenSize(eyeSize);
    cam.setStereoSeparation(display.eyeSeparation());
    for (int i = 0; i < 2; ++i) {
        const Eye eye = i == 0 ? Eye::Left : Eye::Right;
        drawingEye = eye;
        renderView(cam, eyeTargets_[i].get(), eyeSize, cam.stereoProjectionMatrix(eye) * cam.stereoViewMatrix(eye));
    }
    // Left set, eyeBeingDrawn() would still report the right eye after the stereo drawing ends.
    drawingEye.reset();
}

void RenderSystem::composeStereo(glm::ivec2 screen) {
    renderer_.setTarget(nullptr, {0, 0, screen.x, screen.y}, background_, true);
    list_.clear();
    // One unit is one pixel with y up, so the corners below are plain window pixels.
    list_.viewProjection = glm::ortho(0.0f, float(screen.x), 0.0f, float(screen.y), -1.0f, 1.0f);
    // Kept as a float so an odd width splits evenly: 1281 pixels give 640.5 to each eye.
    const float half = screen.x * 0.5f, h = float(screen.y);
    const glm::vec2 uvs[4] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    for (int i = 0; i < 2; ++i) {
        const float x0 = half * float(i);
        const glm::vec3 corners[4] = {{x0, 0.0f, 0.0f}, {x0 + half, 0.0f, 0.0f}, {x0 + half, h, 0.0f}, {x0, h, 0.0f}};
        list_.addQuad(corners, uvs, glm::vec4(1.0f), eyeTargets_[i].get(), std::nullopt);
    }
    renderer_.draw(list_);
}

}  // namespace engine::render
