/*
 * Turns a camera's transform, lens settings and target size into view and projection matrices, and
 * converts points between world and screen with them. Matrices are computed afresh on each call,
 * so a changed setting takes effect at once. Cameras enter a live list when built and leave it
 * when destroyed, and main() searches that list.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/render/LiveList.h"

namespace engine::render {

Camera::Camera() { LiveList<Camera>::add(this); }
Camera::~Camera() { LiveList<Camera>::remove(this); }

Camera* Camera::main(const Engine& engine) {
    for (Camera* c : LiveList<Camera>::of(engine))
        if (c->isMain()) return c;
    return nullptr;
}

glm::ivec2 Camera::pixelSize() const { return target_ ? glm::ivec2(target_->width(), target_->height()) : screen_; }

float Camera::aspect() const {
    glm::ivec2 s = pixelSize();
    // A target of zero height, such as an empty window, gets a square aspect instead of a division
    // by zero.
    return s.y > 0 ? float(s.x) / float(s.y) : 1.0f;
}

glm::mat4 Camera::viewMatrix() const {
    // Our forward is +Z; GL eye space looks down -Z.
    const Transform& t = transform();
    glm::mat4 world = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    // The Z flip is applied after the inverse, so a point 5 units ahead ends up at eye z = -5.
    return glm::scale(glm::mat4(1.0f), {1.0f, 1.0f, -1.0f}) * glm::inverse(world);
}

glm::mat4 Camera::projectionMatrix() const { return glm::perspective(glm::radians(fov_), aspect(), near_, far_); }

glm::mat4 Camera::stereoProjectionMatrix(Eye eye) const {
    int i = eye == Eye::Left ? 0 : 1;
    // A matrix supplied from outside wins outright; separation and convergence no longer affect
    // that eye's projection.
    if (eyeProjection_[i]) return *eyeProjection_[i];
    // Off-axis frustum: each eye's frustum is shifted towards the other so
    // both meet at the convergence distance.
    glm::mat4 p = projectionMatrix();
    // This term is multiplied by eye z, so it grows with distance and cancels the view offset at
    // convergence. With separation 0.064 and convergence 10, the left view moves points by +0.032;
    // at z = -10 the shift contributes -0.032, both scaled by p[0][0].
    float shift = (eye == Eye::Left ? 1.0f : -1.0f) * (separation_ * 0.5f) * p[0][0] / convergence_;
    p[2][0] += shift;
    return p;
}

void Camera::setStereoProjectionMatrix(Eye eye, const glm::mat4& m) { eyeProjection_[eye == Eye::Left ? 0 : 1] = m; }

void Camera::resetStereoProjectionMatrices() {
    eyeProjection_[0].reset();
    eyeProjection_[1].reset();
}

glm::mat4 Camera::stereoViewMatrix(Eye eye) const {
    // The world moves opposite to the eye: the left eye sits to the left, so its points move
    // right.
    float dx = (eye == Eye::Left ? 0.5f : -0.5f) * separation_;
    return glm::translate(glm::mat4(1.0f), {dx, 0.0f, 0.0f}) * viewMatrix();
}

glm::vec3 Camera::worldToScreenPoint(const glm::vec3& world) const {
    glm::vec4 eye = viewMatrix() * glm::vec4(world, 1.0f);
    glm::vec4 clip = projectionMatrix() * eye;
    glm::ivec2 s = pixelSize();
    // w is zero in the plane through the camera, where no screen position exists. Points behind
    // still get x and y, so callers must check for a negative z.
    if (clip.w == 0.0f) return {0.0f, 0.0f, -eye.z};
    glm::vec3 ndc = glm::vec3(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * s.x, (ndc.y * 0.5f + 0.5f) * s.y, -eye.z};
}

glm::vec3 Camera::screenToWorldPoint(const glm::vec3& screen) const {
    Ray r = screenPointToRay({screen.x, screen.y});
    // z is the distance along forward, not along the ray.
    glm::vec3 fwd = transform().forward();
    // A ray away from the centre must run longer to reach the same depth: for z = 10 and cosine
    // 0.8 it runs 12.5.
    float cosine = glm::dot(r.direction, fwd);
    if (cosine <= 0.0f) return r.origin;
    return r.point(screen.z / cosine);
}

Ray Camera::screenPointToRay(const glm::vec2& screen) const {
    glm::ivec2 s = pixelSize();
    // Pixels map to -1..1, so x = 1440 of 1920 gives 0.5; an empty dimension falls back to the
    // centre.
    glm::vec2 ndc{s.x > 0 ? screen.x / s.x * 2.0f - 1.0f : 0.0f, s.y > 0 ? screen.y / s.y * 2.0f - 1.0f : 0.0f};
    glm::mat4 inv = glm::inverse(viewProjection());
    glm::vec4 nearP = inv * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 farP = inv * glm::vec4(ndc, 1.0f, 1.0f);
    // The inverse projection leaves w different from 1, so both points need the divide before they
    // can be subtracted.
    glm::vec3 a = glm::vec3(nearP) / nearP.w, b = glm::vec3(farP) / farP.w;
    Ray r;
    r.origin = transform().position();
    glm::vec3 d = b - a;
    r.direction = glm::length(d) > 0 ? glm::normalize(d) : glm::vec3(0.0f);
    return r;
}

}  // namespace engine::render
