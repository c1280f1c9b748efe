#include "engine/render/Mesh.h"

#include <cmath>

namespace engine::render {

namespace {

// Longitudes phi0 .. phi0 + span (radians, 0 on +Z, growing towards +X),
// u 0..1 across them, v 0 at the top; wound so the front faces the centre.
std::shared_ptr<Mesh> insideOutBand(float radius, int lonSegments, int latSegments, float phi0, float span) {
    auto m = std::make_shared<Mesh>();
    lonSegments = std::max(lonSegments, 3);
    latSegments = std::max(latSegments, 2);
    const float pi = 3.14159265358979f;
    for (int lat = 0; lat <= latSegments; ++lat) {
        float v = float(lat) / latSegments;
        float theta = v * pi;  // 0 at the top
        for (int lon = 0; lon <= lonSegments; ++lon) {
            float u = float(lon) / lonSegments;
            float phi = phi0 + u * span;
            glm::vec3 p{std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi)};
            m->vertices.push_back({p * radius, {u, v}});
        }
    }
    const int row = lonSegments + 1;
    for (int lat = 0; lat < latSegments; ++lat) {
        for (int lon = 0; lon < lonSegments; ++lon) {
            uint32_t a = lat * row + lon, b = a + 1, c = a + row, d = c + 1;
            // Wound so the front faces the centre.
            m->indices.insert(m->indices.end(), {a, c, b, b, c, d});
        }
    }
    return m;
}

}  // namespace

std::shared_ptr<Mesh> Mesh::insideOutSphere(float radius, int lonSegments, int latSegments) {
    // The picture's centre (u 0.5) straight ahead, on +Z; its edges meet behind.
    const float pi = 3.14159265358979f;
    return insideOutBand(radius, lonSegments, latSegments, -pi, 2.0f * pi);
}

std::shared_ptr<Mesh> Mesh::insideOutDome(float radius, int lonSegments, int latSegments) {
    const float pi = 3.14159265358979f;
    return insideOutBand(radius, lonSegments, latSegments, -0.5f * pi, pi);
}

std::shared_ptr<Mesh> Mesh::quad() {
    auto m = std::make_shared<Mesh>();
    m->vertices = {{{-0.5f, -0.5f, 0}, {0, 1}, glm::vec4(1)},
                   {{0.5f, -0.5f, 0}, {1, 1}, glm::vec4(1)},
                   {{0.5f, 0.5f, 0}, {1, 0}, glm::vec4(1)},
                   {{-0.5f, 0.5f, 0}, {0, 0}, glm::vec4(1)}};
    m->indices = {0, 1, 2, 0, 2, 3};
    return m;
}

}  // namespace engine::render
