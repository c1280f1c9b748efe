#pragma once
// The field-of-view tuning panel: each level moves both eye projections of
// the main camera by `step` degrees from `baseFov`; level 0 puts back the
// projections the camera had before the first change. Level and saved
// projections are process-wide, so they outlive the panel.
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine::render {
class Camera;
}
namespace engine::ui {
class Text;
}

class FovController : public engine::Component {
public:
    static constexpr float kEyeAspect = 1.7777f;
    static constexpr float kMinFov = 10.0f;
    static constexpr float kMaxFov = 100.0f;

    engine::Ref<engine::ui::Text> FovText;
    static inline int curLevel = 0;
    static inline bool hasSaveOrigin = false;
    static inline glm::mat4 leftOriginMat{1.0f};
    static inline glm::mat4 rightOriginMat{1.0f};
    int step = 2;
    float baseFov = 20.0f;
    float targetFovDeg = 20.0f;

    // Back to the start-of-run state (tests).
    static void ResetShared();
    // A perspective eye projection at fovDeg (vertical), the fixed eye
    // aspect, and the camera's near and far planes.
    static glm::mat4 EyeProjection(float fovDeg, const engine::render::Camera& camera);

    void SetFovLevel(int lev);
    void OnClickAddButton();
    void OnClickJianButton();
    void OnChangeScene();
    void OnClickExitButton();

protected:
    void onCreate() override;

private:
    void ShowFov();
};
