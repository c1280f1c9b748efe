#pragma once
// A perspective camera looking along its object's forward (+Z) axis. Screen
// points are in pixels with the origin at the bottom-left of the camera's
// target; z is the distance along forward. Left and right eye projections
// start from the mono projection shifted by half the eye separation and can
// be replaced (a stereo display supplies its own).
#include <memory>
#include <optional>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/render/Ray.h"
#include "engine/render/Texture.h"

namespace engine::render {

enum class CameraClear { SolidColor, DepthOnly, Nothing };
enum class Eye { Left, Right };

class Camera : public Component {
public:
    Camera();
    ~Camera() override;
    // The enabled camera marked main, first in creation order; null if none.
    static Camera* main(const Engine& engine);

    bool isMain() const { return isMain_; }
    void setMain(bool m) { isMain_ = m; }

    float fieldOfView() const { return fov_; }  // vertical, degrees
    void setFieldOfView(float deg) { fov_ = deg; }
    float nearClip() const { return near_; }
    void setNearClip(float v) { near_ = v; }
    float farClip() const { return far_; }
    void setFarClip(float v) { far_ = v; }
    int depth() const { return depth_; }  // lower renders first
    void setDepth(int d) { depth_ = d; }
    uint32_t cullingMask() const { return cullingMask_; }  // bit per layer
    void setCullingMask(uint32_t m) { cullingMask_ = m; }
    bool seesLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask_ >> layer) & 1u; }
    CameraClear clearFlags() const { return clear_; }
    void setClearFlags(CameraClear c) { clear_ = c; }
    glm::vec4 backgroundColor() const { return background_; }
    void setBackgroundColor(const glm::vec4& c) { background_ = c; }

    TexturePtr targetTexture() const { return target_; }
    void setTargetTexture(TexturePtr t) { target_ = std::move(t); }
    // Size of what it renders into: its target texture, else the window.
    glm::ivec2 pixelSize() const;
    int pixelWidth() const { return pixelSize().x; }
    int pixelHeight() const { return pixelSize().y; }
    float aspect() const;
    // Set by the render pass from the window each frame.
    void setScreenSize(glm::ivec2 s) { screen_ = s; }

    glm::mat4 viewMatrix() const;
    glm::mat4 projectionMatrix() const;
    glm::mat4 viewProjection() const { return projectionMatrix() * viewMatrix(); }

    float stereoSeparation() const { return separation_; }
    void setStereoSeparation(float s) { separation_ = s; }
    // Where the two eyes' default frusta meet: what lies at that distance is
    // drawn at the same place in both eyes.
    float stereoConvergence() const { return convergence_; }
    void setStereoConvergence(float d) { convergence_ = d > 0 ? d : convergence_; }
    glm::mat4 stereoProjectionMatrix(Eye eye) const;
    void setStereoProjectionMatrix(Eye eye, const glm::mat4& m);
    void resetStereoProjectionMatrices();
    glm::mat4 stereoViewMatrix(Eye eye) const;

    glm::vec3 worldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 screenToWorldPoint(const glm::vec3& screen) const;
    Ray screenPointToRay(const glm::vec2& screen) const;

private:
    bool isMain_ = false;
    float fov_ = 60.0f, near_ = 0.3f, far_ = 1000.0f;
    int depth_ = 0;
    uint32_t cullingMask_ = 0xffffffffu;
    CameraClear clear_ = CameraClear::SolidColor;
    glm::vec4 background_{0.0f, 0.0f, 0.0f, 1.0f};
    TexturePtr target_;
    glm::ivec2 screen_{1920, 1080};
    float separation_ = 0.064f;
    float convergence_ = 10.0f;
    std::optional<glm::mat4> eyeProjection_[2];
};

}  // namespace engine::render
