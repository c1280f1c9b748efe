#pragma once
// The ray cursor of the fixed-screen view: a finger slide moves a cursor on a
// fixed 1920 x 1080 grid; the ray's line runs to its end point, the child
// "VRayPointer", which the pointer module aims through. The line shows from a
// touch until 3 s after the last touch or move.
#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/render/LineRenderer.h"

class VCtrlRayCast : public engine::Component {
public:
    // The live cursor's end point, which the pointer module aims through;
    // reads as none once that cursor is gone.
    static inline engine::Ref<engine::SceneObject> VRayPointer;

    engine::Ref<engine::render::LineRenderer> lineRenderer;
    glm::vec2 lineEndScreenPos{960.0f, 540.0f};
    float timeTouchUp = 0.0f;
    float deltaOffsetMin = 2.0f;
    float deltaOffsetMax = 100.0f;
    bool isShow = false;

    void SetVControllerShow(bool show) { isShow = show; }

protected:
    void onCreate() override;
    void onStart() override { isShow = true; }
    void onUpdate() override;

private:
    void ClaimPointer();
    engine::Ref<engine::SceneObject> ownPointer_;
    bool moving_ = false;  // a slide is under way: its end is logged
};
