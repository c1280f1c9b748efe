#pragma once
// Base of everything the UI draws: a colour (RGBA, 0..1), whether it takes
// pointer hits, and the geometry it makes inside its rectangle. Widgets tint
// a graphic through a separate multiplier, so they never overwrite the
// colour the application set.
#include <memory>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Mesh.h"
#include "engine/ui/RectTransform.h"

namespace engine::render {
class Material;
class Texture;
}  // namespace engine::render

namespace engine::ui {

class Canvas;

// Geometry of one graphic in its own rectangle space: one texture, or
// runs of indices with a texture each (text whose glyphs span atlas pages).
struct GraphicMesh {
    struct Run {
        uint32_t firstIndex = 0, indexCount = 0;
        const render::Texture* texture = nullptr;
    };
    std::vector<render::Vertex> vertices;
    std::vector<uint32_t> indices;
    const render::Texture* texture = nullptr;
    std::vector<Run> runs;  // empty: all indices use texture
    // A graphic that keeps its mesh counts up here each time it rebuilds
    // it, so what a canvas derived from it (an atlas copy, the bounds) can
    // be kept while it stays the same; 0 for scratch meshes.
    uint64_t version = 0;

    void clear() {
        vertices.clear();
        indices.clear();
        texture = nullptr;
        runs.clear();
    }
    // Axis-aligned quad: rectangle min/max and uv min (top-left)/max.
    void addQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, const glm::vec4& color);
    void addFan(const std::vector<glm::vec2>& points, const std::vector<glm::vec2>& uvs, const glm::vec4& color);
};

class Graphic : public Component {
public:
    glm::vec4 color() const { return color_; }
    void setColor(const glm::vec4& c) { color_ = c; }
    float alpha() const { return color_.a; }
    void setAlpha(float a) { color_.a = a; }

    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool on) { raycastTarget_ = on; }

    glm::vec4 tint() const { return tint_; }
    void setTint(const glm::vec4& t) { tint_ = t; }
    // A material whose colour multiplies the graphic's, read when it draws, so
    // an effect that drives its own material copy drives what shows.
    const std::shared_ptr<render::Material>& material() const { return material_; }
    void setMaterial(std::shared_ptr<render::Material> m) { material_ = std::move(m); }
    glm::vec4 drawColor() const;

    RectTransform& rectTransform();
    // The nearest canvas up the hierarchy, or null.
    Canvas* canvas() const;

    // Fills mesh with this graphic's geometry in its rectangle's space.
    // pixelsPerUnit lets text rasterise at the size it appears on screen.
    virtual void populate(GraphicMesh& mesh, float pixelsPerUnit);
    // The geometry to draw: populated into scratch, or a mesh the graphic
    // keeps itself (valid until it changes).
    virtual const GraphicMesh& mesh(GraphicMesh& scratch, float pixelsPerUnit) {
        populate(scratch, pixelsPerUnit);
        return scratch;
    }
    // The geometry to draw on a canvas sharing the glyph atlas: may come
    // from a picture the graphic keeps on the atlas (a label's string) in
    // place of its mesh; the same picture within sub-pixel filtering.
    virtual const GraphicMesh& atlasMesh(GraphicMesh& scratch, float pixelsPerUnit) {
        return mesh(scratch, pixelsPerUnit);
    }
    // Whether a point in rectangle space takes the hit (default: inside the rect).
    virtual bool hitTest(glm::vec2 local);

private:
    glm::vec4 color_{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 tint_{1.0f};
    std::shared_ptr<render::Material> material_;
    bool raycastTarget_ = true;
    Ref<RectTransform> rect_;
};

}  // namespace engine::ui
