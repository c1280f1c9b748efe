#pragma once
// The frame's render pass: on the engine's render stage it draws every
// enabled camera (lowest depth first) into its target, running the camera's
// image effects on the way, then the overlay layers over the window.
#include <functional>
#include <map>

#include "engine/core/Event.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"

namespace engine {
class Engine;
}

namespace engine::render {

class Camera;

class RenderSystem {
public:
    // Both must outlive the render system.
    RenderSystem(Engine& engine, Renderer& renderer);
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    Renderer& renderer() { return renderer_; }
    void renderFrame();
    // Raised after the frame is drawn and before it is shown (screenshots).
    Event<>& frameDrawn() { return frameDrawn_; }
    glm::vec4 backgroundColor() const { return background_; }
    void setBackgroundColor(const glm::vec4& c) { background_ = c; }

private:
    void renderCamera(Camera& camera, glm::ivec2 screen);
    Texture& scratchTarget(int index, glm::ivec2 size);

    Engine& engine_;
    Renderer& renderer_;
    SubscriptionId subscription_;
    DrawList list_;
    std::vector<class Drawable*> drawables_;  // this frame's, gathered once
    std::map<int, TexturePtr> scratch_;
    Event<> frameDrawn_;
    glm::vec4 background_{0.0f, 0.0f, 0.0f, 1.0f};
};

}  // namespace engine::render
