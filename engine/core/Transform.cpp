/*
 * Derives world values by recursing up the parent chain, and turns the world values given to
 * setters into local ones. Nothing is cached, so a moved parent shows in the next call, at the
 * cost of one step per ancestor.
 */
#include "engine/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/SceneObject.h"

namespace engine {

const Transform* Transform::parentTransform() const {
    SceneObject* p = owner_.parent();
    return p ? &p->transform() : nullptr;
}

glm::vec3 Transform::localEulerAngles() const { return glm::degrees(glm::eulerAngles(localRotation_)); }
void Transform::setLocalEulerAngles(const glm::vec3& d) { localRotation_ = glm::quat(glm::radians(d)); }

glm::mat4 Transform::localMatrix() const {
    // Builds translation * rotation * scale, so a point is scaled first and moved last. With
    // position (5, 0, 0), no rotation and scale 2, local (1, 0, 0) lands at (7, 0, 0).
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

glm::mat4 Transform::localToWorld() const {
    const Transform* p = parentTransform();
    return p ? p->localToWorld() * localMatrix() : localMatrix();
}

// Needs an invertible chain: a scale of 0 on an axis, here or in an ancestor, has no inverse.
glm::mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

glm::vec3 Transform::position() const { return glm::vec3(localToWorld()[3]); }

void Transform::setPosition(const glm::vec3& world) {
    const Transform* p = parentTransform();
    localPosition_ = p ? glm::vec3(p->worldToLocal() * glm::vec4(world, 1.0f)) : world;
}

glm::quat Transform::rotation() const {
    const Transform* p = parentTransform();
    return p ? p->rotation() * localRotation_ : localRotation_;
}

void Transform::setRotation(const glm::quat& world) {
    const Transform* p = parentTransform();
    // rotation() puts the parent on the left, so its inverse goes there too. Parent 30 and world
    // 90 degrees about one axis store 60.
    localRotation_ = p ? glm::inverse(p->rotation()) * world : world;
}

glm::vec3 Transform::eulerAngles() const { return glm::degrees(glm::eulerAngles(rotation())); }
void Transform::setEulerAngles(const glm::vec3& d) { setRotation(glm::quat(glm::radians(d))); }

glm::vec3 Transform::lossyScale() const {
    const Transform* p = parentTransform();
    return p ? p->lossyScale() * localScale_ : localScale_;
}

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }

glm::vec3 Transform::transformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorld() * glm::vec4(local, 1.0f));
}
glm::vec3 Transform::inverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocal() * glm::vec4(world, 1.0f));
}

}  // namespace engine
