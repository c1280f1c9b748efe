/*
 * Stores only local values plus a reference to the owning object, through which the parent is
 * found when a world value is asked for. World setters convert to local values at the moment of
 * the call, so a parent that moves later carries the object along. There is no change
 * notification: code that depends on a world value has to read it again.
 */
#pragma once
// Position, rotation and scale of a scene object relative to its parent.
// World values are derived through the parent chain on demand.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}

    glm::vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(const glm::vec3& p) { localPosition_ = p; }
    glm::quat localRotation() const { return localRotation_; }
    void setLocalRotation(const glm::quat& r) { localRotation_ = r; }
    glm::vec3 localScale() const { return localScale_; }
    void setLocalScale(const glm::vec3& s) { localScale_ = s; }
    glm::vec3 localEulerAngles() const;  // degrees
    void setLocalEulerAngles(const glm::vec3& degrees);

    glm::mat4 localMatrix() const;
    glm::mat4 localToWorld() const;
    glm::mat4 worldToLocal() const;

    glm::vec3 position() const;
    void setPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void setRotation(const glm::quat& world);
    glm::vec3 eulerAngles() const;  // degrees, world
    void setEulerAngles(const glm::vec3& degrees);
    // Product of the scales up the chain, axis by axis. It leaves out rotations between levels, so
    // it is inexact under a rotated, unevenly scaled parent.
    glm::vec3 lossyScale() const;

    glm::vec3 forward() const;  // +Z
    glm::vec3 right() const;    // +X
    glm::vec3 up() const;       // +Y

    glm::vec3 transformPoint(const glm::vec3& local) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& world) const;

    SceneObject& object() const { return owner_; }

private:
    const Transform* parentTransform() const;

    SceneObject& owner_;
    glm::vec3 localPosition_{0.0f};
    // The constructor takes w first: this is the identity rotation.
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
};

}  // namespace engine
