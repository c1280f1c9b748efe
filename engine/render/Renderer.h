#pragma once
// What the frame's render pass needs from a graphics backend. The GL backend
// draws for real; the null backend keeps textures on the CPU and counts what
// it was asked to draw (unit tests, benchmarks without a GPU).
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

namespace engine::render {

struct RenderStats {
    long frames = 0;
    long drawCalls = 0;
    long triangles = 0;
    long blits = 0;
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // Pixel size of the window's drawable area.
    virtual glm::ivec2 screenSize() const = 0;

    virtual void beginFrame() = 0;
    // Selects where the next draws go (null: the window) and the viewport in
    // its pixels; clears colour when asked, and depth when clearDepth.
    virtual void setTarget(Texture* target, const glm::ivec4& viewport, std::optional<glm::vec4> clearColor,
                           bool clearDepth) = 0;
    virtual void draw(const DrawList& list) = 0;
    // Full-image copy (no material) from a render target to another target
    // or to the window (null).
    virtual void blit(Texture& source, Texture* destination) = 0;
    // Copies a render target's pixels (or the window's, for null) back to
    // the CPU, row 0 at the top.
    virtual std::vector<uint8_t> readPixels(Texture* target, int& width, int& height) = 0;
    // Fills a render target's CPU pixels from the GPU.
    void readBack(Texture& target) {
        int w = 0, h = 0;
        auto px = readPixels(&target, w, h);
        if (!px.empty()) target.setPixels(w, h, std::move(px));
    }
    virtual void endFrame() = 0;

    const RenderStats& stats() const { return stats_; }

    // Off: one draw call per command, state set afresh for each (the
    // reference batched pictures and timings are compared against).
    bool batching() const { return batching_; }
    void setBatching(bool on) { batching_ = on; }

protected:
    RenderStats stats_;
    bool batching_ = true;
};

}  // namespace engine::render
