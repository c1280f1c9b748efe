#pragma once
// Triangles with positions, texture coordinates and colours.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/type_precision.hpp>

namespace engine::render {

// Colours travel as 8 bits a channel (what the targets store), so a vertex
// is 24 bytes: every frame copies and uploads a third less than with floats.
// Channels are clamped to 0..1 on the way in.
struct Vertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::u8vec4 color{255};
};
static_assert(sizeof(Vertex) == 24, "vertices are uploaded as they are laid out here");

// NOLINTBEGIN(bugprone-incorrect-roundings): clamped first, so adding a half and truncating rounds.
inline glm::u8vec4 packColor(const glm::vec4& c) {
    auto channel = [](float v) { return uint8_t((v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f) * 255.0f + 0.5f); };
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}
// NOLINTEND(bugprone-incorrect-roundings)
inline glm::vec4 unpackColor(glm::u8vec4 c) { return glm::vec4(c) / 255.0f; }

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;

    // A sphere of the given radius whose triangles face inward, with an
    // equirectangular mapping (u runs once around, v from top to bottom), for
    // panoramic pictures seen from the centre: the picture's centre lies on +Z
    // (straight ahead of an unturned camera), its seam behind.
    static std::shared_ptr<Mesh> insideOutSphere(float radius, int longitudeSegments = 64, int latitudeSegments = 32);
    // The front half of such a sphere, facing the centre, for 180 degree
    // pictures: u runs across it from the left edge to the right, with the
    // picture's centre (u 0.5) straight ahead on +Z.
    static std::shared_ptr<Mesh> insideOutDome(float radius, int longitudeSegments = 32, int latitudeSegments = 32);
    // A unit quad in the XY plane, centred, facing -Z.
    static std::shared_ptr<Mesh> quad();
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace engine::render
