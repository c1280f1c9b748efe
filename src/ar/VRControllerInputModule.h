#pragma once
// The glasses' touch pad as the UI's pointer. Each frame it reads the virtual
// controller's touch (the AR client) and the head-track index (the system
// service) and turns them into enter/exit, down/up/click and drag/drop:
//   index 0  fixed screen: the pointer is the ray cursor (VCtrlRayCast);
//   index 1  head-tracked: the pointer is the view's centre, shifted by a
//            two-finger gesture;
//   index -1 no service: no pointer ray.
// Movement is measured where the ray hits, in world units, not in pixels.
#include <array>
#include <functional>
#include <memory>

#include <glm/glm.hpp>

#include "ar/ZorData.h"
#include "engine/ui/BaseInputModule.h"

class VRControllerInputModule : public engine::ui::BaseInputModule {
public:
    // Written only by the module, once per frame; read by the ray cursor.
    static inline VyrAR::ZorAction vyrAction = VyrAR::ZorAction::Up;
    static inline int HeadTrackIndex = -1;
    static inline std::array<float, 2> vyrTouchPos{0.0f, 0.0f};
    static inline glm::vec2 mousePosition{0.0f};
    static inline glm::vec2 lastmousePosition{0.0f};
    static inline glm::vec2 deltaPosition{0.0f};
    static void ResetShared();

    // Where touch and head-track come from; the AR client and the XR client
    // module unless replaced (tests).
    static inline std::function<VyrAR::ZorAction(std::array<float, 2>&)> touchSource;
    static inline std::function<int()> headTrackSource;

    float dragThreshold = 0.1f;
    float offsetRange = 100.0f;
    float m_pressedDistance = 0.0f;
    std::unique_ptr<engine::ui::PointerEventData> m_pointerEventData;
    glm::vec2 m_cameraCenter{0.0f};
    glm::vec2 screenMoveOffset{0.0f};
    glm::vec3 m_lastRaycastHitPoint{0.0f};
    bool isDoublePointerPressed = false;
    float timeTouchDown = 0.0f;
    bool canClick = false;

    void updateModule() override;
    void process() override;

private:
    void buildPointer();
    void processTouchPress(engine::SceneObject* root);
    void processTouchDrag();
    void LogPointerOver(engine::SceneObject* root);
    engine::Ref<engine::SceneObject> lastOver_;
};
