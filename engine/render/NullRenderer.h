#pragma once
// A renderer that draws nothing: fixed screen size, counted draw calls,
// render targets cleared on the CPU so reads return the clear colour.
#include "engine/render/Renderer.h"

namespace engine::render {

class NullRenderer : public Renderer {
public:
    explicit NullRenderer(glm::ivec2 screen = {1920, 1080}) : screen_(screen) {}

    glm::ivec2 screenSize() const override { return screen_; }
    void setScreenSize(glm::ivec2 s) { screen_ = s; }

    void beginFrame() override { ++stats_.frames; }
    void setTarget(Texture* target, const glm::ivec4& viewport, std::optional<glm::vec4> clearColor,
                   bool clearDepth) override;
    void draw(const DrawList& list) override;
    void blit(Texture& source, Texture* destination) override;
    std::vector<uint8_t> readPixels(Texture* target, int& width, int& height) override;
    void endFrame() override {}

    // The last draw list's vertex count, for tests that check geometry was made.
    size_t lastVertexCount() const { return lastVertices_; }

private:
    glm::ivec2 screen_;
    std::vector<uint8_t> screenPixels_;
    glm::vec4 screenClear_{0, 0, 0, 1};
    size_t lastVertices_ = 0;
    std::vector<DrawCommand> batches_;
};

}  // namespace engine::render
