#pragma once
// The OpenGL 3.3 core backend. Needs a current context on the calling
// thread for its whole life (Window provides one). Main thread only.
#include <functional>
#include <memory>

#include "engine/core/Event.h"
#include "engine/render/Renderer.h"

namespace engine::render {

class GLRenderer : public Renderer {
public:
    // drawableSize reports the window's framebuffer size in pixels.
    explicit GLRenderer(std::function<glm::ivec2()> drawableSize);
    ~GLRenderer() override;

    glm::ivec2 screenSize() const override;
    void beginFrame() override;
    void setTarget(Texture* target, const glm::ivec4& viewport, std::optional<glm::vec4> clearColor,
                   bool clearDepth) override;
    void draw(const DrawList& list) override;
    void blit(Texture& source, Texture* destination) override;
    std::vector<uint8_t> readPixels(Texture* target, int& width, int& height) override;
    void endFrame() override;

    // For code that draws into textures with GL itself (video pictures).
    // The renderer alive on this thread, if any.
    static GLRenderer* current();
    // GL function lookup in the current context.
    static void* procAddress(const char* name);
    // Some GL context is current on this thread.
    static bool hasCurrentContext();
    // Name of the framebuffer that draws into a render target, made when
    // needed; 0 for other textures.
    unsigned framebufferOf(Texture& target);
    // Raised while the context is still current, before the renderer goes:
    // GL objects made outside it must be released here.
    Event<>& closing() { return closing_; }

private:
    Event<> closing_;
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace engine::render
