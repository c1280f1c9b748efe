#pragma once
// Triangles with positions, texture coordinates and colours.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace engine::render {

struct Vertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::vec4 color{1.0f};
};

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
