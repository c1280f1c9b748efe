/*
 * Collects one pass's geometry into shared vertex and index arrays, with a command for each item
 * that is drawn. Every add method notes where the arrays end, appends its vertices, and rebases
 * its indices onto that position. Because commands are recorded in the same order as their
 * indices, batches() can join neighbours with equal state simply by adding up their counts.
 */
#include "engine/render/DrawList.h"

#include <algorithm>

namespace engine::render {

namespace {
// Room for n more without value-initialising them first (resize would),
// growing geometrically so a list refilled every frame stops reallocating.
template <typename T>
void growFor(std::vector<T>& v, size_t n) {
    // With size 90, capacity 100 and n = 20, this reserves 200 rather than 110; a larger need is
    // reserved exactly.
    if (v.size() + n > v.capacity()) v.reserve(std::max(v.size() + n, v.capacity() * 2));
}
}  // namespace

void DrawList::batches(std::vector<DrawCommand>& out) const {
    out.clear();
    for (const DrawCommand& c : commands) {
        // Skipping empties before the comparison keeps them from splitting a run: ranges (0, 6),
        // (6, 0) and (6, 6) merge to (0, 12) if the outer two share state, whatever the middle one
        // has.
        if (c.indexCount == 0) continue;
        if (!out.empty() && out.back().continuedBy(c)) out.back().indexCount += c.indexCount;
        else out.push_back(c);
    }
}

// Must be called before the item's indices are appended, since it records their start. The count
// begins at 0 for the caller to fill in, and the returned reference is valid only until another
// command is added.
DrawCommand& DrawList::newCommand(const Texture* texture, const std::optional<glm::ivec4>& scissor) {
    DrawCommand c;
    c.texture = texture;
    c.scissor = scissor;
    c.firstIndex = uint32_t(indices.size());
    commands.push_back(c);
    return commands.back();
}

void DrawList::addQuad(const glm::vec3 (&corners)[4], const glm::vec2 (&uvs)[4], const glm::vec4& color,
                       const Texture* texture, const std::optional<glm::ivec4>& scissor) {
    DrawCommand& c = newCommand(texture, scissor);
    uint32_t base = uint32_t(vertices.size());
    const glm::u8vec4 packed = packColor(color);
    for (int i = 0; i < 4; ++i) vertices.push_back({corners[i], uvs[i], packed});
    // Two triangles share the diagonal from bottom-left to top-right; with base 4 the indices are
    // 4, 5, 6 and 4, 6, 7.
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    c.indexCount += 6;
}

void DrawList::addFan(const std::vector<Vertex>& points, const Texture* texture,
                      const std::optional<glm::ivec4>& scissor) {
    // Fewer than three points make no triangle, and the unsigned size() - 2 below would wrap
    // around.
    if (points.size() < 3) return;
    DrawCommand& c = newCommand(texture, scissor);
    uint32_t base = uint32_t(vertices.size());
    vertices.insert(vertices.end(), points.begin(), points.end());
    // Five points give (0, 1, 2), (0, 2, 3) and (0, 3, 4) relative to base, which is 9 indices.
    for (uint32_t i = 1; i + 1 < points.size(); ++i) indices.insert(indices.end(), {base, base + i, base + i + 1});
    c.indexCount += uint32_t(points.size() - 2) * 3;
}

void DrawList::addTriangles(const std::vector<Vertex>& verts, const std::vector<uint32_t>& localIndices,
                            const Texture* texture, const std::optional<glm::ivec4>& scissor) {
    if (localIndices.empty()) return;
    DrawCommand& c = newCommand(texture, scissor);
    uint32_t base = uint32_t(vertices.size());
    vertices.insert(vertices.end(), verts.begin(), verts.end());
    // Local indices count from 0 of verts, so adding base points them at the copies just appended.
    for (uint32_t i : localIndices) indices.push_back(base + i);
    c.indexCount += uint32_t(localIndices.size());
}

void DrawList::addTransformed(const Vertex* verts, uint32_t firstVertex, uint32_t vertexCount,
                              const uint32_t* localIndices, uint32_t indexCount, const glm::mat4& model,
                              const Texture* texture, const std::optional<glm::ivec4>& scissor) {
    if (indexCount == 0) return;
    DrawCommand& c = newCommand(texture, scissor);
    size_t base = vertices.size();
    growFor(vertices, vertexCount);
    vertices.resize(base + vertexCount);
    // model * (p, 1) with the columns hoisted, summed in the same order.
    const glm::vec3 c0(model[0]), c1(model[1]), c2(model[2]), c3(model[3]);
    // Taken only after the resize, which may move the storage and would leave an earlier pointer
    // dangling.
    Vertex* to = vertices.data() + base;
    const Vertex* from = verts + firstVertex;
    for (uint32_t i = 0; i < vertexCount; ++i) {
        const Vertex& v = from[i];
        to[i] = {(c0 * v.position.x + c1 * v.position.y) + (c2 * v.position.z + c3), v.uv, v.color};
    }
    size_t at = indices.size();
    growFor(indices, indexCount);
    indices.resize(at + indexCount);
    // Indices count from the start of verts, but only the range from firstVertex was copied. With
    // base 100 and firstVertex 40, index 42 becomes 102. If base is smaller the subtraction wraps,
    // and the unsigned addition below wraps back: base 10 turns 42 into 12. Indices must stay
    // within the copied range.
    uint32_t shift = uint32_t(base) - firstVertex;
    uint32_t* idx = indices.data() + at;
    for (uint32_t i = 0; i < indexCount; ++i) idx[i] = localIndices[i] + shift;
    c.indexCount += indexCount;
}

void DrawList::addMesh(const Mesh& mesh, const glm::mat4& model, const glm::vec4& color, const DrawCommand& state) {
    // Only texture, scissor, depth test and UV settings survive from state; its index range is
    // replaced.
    DrawCommand c = state;
    c.firstIndex = uint32_t(indices.size());
    c.indexCount = uint32_t(mesh.indices.size());
    uint32_t base = uint32_t(vertices.size());
    // White would leave colours as they are, so the unpacking and repacking of each vertex is
    // skipped.
    const bool tinted = color != glm::vec4(1.0f);
    for (const Vertex& v : mesh.vertices)
        vertices.push_back({glm::vec3(model * glm::vec4(v.position, 1.0f)), v.uv,
                            tinted ? packColor(unpackColor(v.color) * color) : v.color});
    for (uint32_t i : mesh.indices) indices.push_back(base + i);
    commands.push_back(c);
}

}  // namespace engine::render
