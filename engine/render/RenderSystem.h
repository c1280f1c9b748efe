#pragma once
// The frame's render pass: on the engine's render stage it draws every
// enabled camera (lowest depth first) into its target, running the camera's
// image effects on the way, then the overlay layers over the window. While a
// stereo display runs, cameras that render to the window draw once per eye
// and the eyes are shown side by side.
#include <functional>
#include <map>
#include <optional>

#include "engine/core/Event.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"

namespace engine {
class Engine;
}

namespace engine::xr {
class XRDisplaySubsystem;
}

namespace engine::render {

class Camera;
class Drawable;
enum class Eye;

class RenderSystem {
public:
    // Both must outlive the render system.
    RenderSystem(Engine& engine, Renderer& renderer);
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    Renderer& renderer() { return renderer_; }
    void renderFrame();
    // The eye of the stereo display being drawn into now; none in a mono
    // pass. Lets a picture give each eye its own half (main thread only).
    static std::optional<Eye> eyeBeingDrawn();
    // Raised after the frame is drawn and before it is shown (screenshots).
    Event<>& frameDrawn() { return frameDrawn_; }
    glm::vec4 backgroundColor() const { return background_; }
    void setBackgroundColor(const glm::vec4& c) { background_ = c; }

private:
    void renderCamera(Camera& camera, glm::ivec2 screen);
    // Draws what the camera sees through viewProjection into finalTarget
    // (null: the window), running its image effects on the way.
    void renderView(Camera& camera, Texture* finalTarget, glm::ivec2 size, const glm::mat4& viewProjection);
    Texture& scratchTarget(int index, glm::ivec2 size);
    void drawOverlay(const std::vector<Drawable*>& overlay, Texture* target, glm::ivec2 size);
    // Stereo (StereoPass.cpp): the eye textures stand in for the window, so
    // they are sized and cleared first; each camera draws into both; then
    // both eyes go onto the window.
    // clear: whether the eyes need the background here (not when the first
    // camera drawn into them clears them itself).
    void prepareEyeTargets(const xr::XRDisplaySubsystem& display, bool clear);
    void renderCameraStereo(Camera& camera, const xr::XRDisplaySubsystem& display);
    void composeStereo(glm::ivec2 screen);

    Engine& engine_;
    Renderer& renderer_;
    SubscriptionId subscription_;
    DrawList list_;
    std::vector<class Drawable*> drawables_;  // this frame's, gathered once
    std::map<int, TexturePtr> scratch_;
    TexturePtr eyeTargets_[2];
    Event<> frameDrawn_;
    glm::vec4 background_{0.0f, 0.0f, 0.0f, 1.0f};
};

}  // namespace engine::render
