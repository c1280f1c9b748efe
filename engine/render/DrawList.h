#pragma once
// Geometry one pass hands the renderer: vertices in world space, and
// commands (one per item added, in drawing order) that each draw a range of
// indices with one texture, clip rectangle and state. Backends merge runs of
// commands that share all state into one draw call (batches()).
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine::render {

struct DrawCommand {
    const Texture* texture = nullptr;  // null: plain white
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    std::optional<glm::ivec4> scissor;  // x, y (from the bottom), width, height in target pixels
    bool depthTest = false;
    glm::vec2 uvOffset{0.0f};
    glm::vec2 uvScale{1.0f};

    // Same state, and other's indices follow this one's directly.
    bool continuedBy(const DrawCommand& other) const {
        return texture == other.texture && scissor == other.scissor && depthTest == other.depthTest &&
               uvOffset == other.uvOffset && uvScale == other.uvScale && firstIndex + indexCount == other.firstIndex;
    }
};

struct DrawList {
    glm::mat4 viewProjection{1.0f};
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<DrawCommand> commands;

    void clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
    // Corners in order bottom-left, bottom-right, top-right, top-left.
    void addQuad(const glm::vec3 (&corners)[4], const glm::vec2 (&uvs)[4], const glm::vec4& color,
                 const Texture* texture, const std::optional<glm::ivec4>& scissor);
    // A triangle fan around vertex 0 of points (a polygon's outline).
    void addFan(const std::vector<Vertex>& points, const Texture* texture, const std::optional<glm::ivec4>& scissor);
    // Already transformed vertices with local indices.
    void addTriangles(const std::vector<Vertex>& verts, const std::vector<uint32_t>& localIndices,
                      const Texture* texture, const std::optional<glm::ivec4>& scissor);
    void addMesh(const Mesh& mesh, const glm::mat4& model, const glm::vec4& color, const DrawCommand& state);
    // Vertices [firstVertex, firstVertex + vertexCount) of verts moved by an
    // affine model matrix, drawn by indices that number them from 0 of verts.
    void addTransformed(const Vertex* verts, uint32_t firstVertex, uint32_t vertexCount, const uint32_t* indices,
                        uint32_t indexCount, const glm::mat4& model, const Texture* texture,
                        const std::optional<glm::ivec4>& scissor);

    // The commands with each run of continuing ones merged, order kept;
    // empty commands dropped.
    void batches(std::vector<DrawCommand>& out) const;

private:
    DrawCommand& newCommand(const Texture* texture, const std::optional<glm::ivec4>& scissor);
};

}  // namespace engine::render
