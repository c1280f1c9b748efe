#pragma once
// What the event system hands to handlers: the base record, the result of a
// UI raycast, and the pointer record with its press, drag and hover state.
// Object fields are observing references: a destroyed object reads as none.
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Input.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Ray.h"

namespace engine::ui {

class EventSystem;
class Graphic;
class Canvas;

class BaseEventData {
public:
    explicit BaseEventData(EventSystem* system = nullptr) : eventSystem(system) {}
    virtual ~BaseEventData() = default;
    EventSystem* eventSystem;
    bool used = false;
    void use() { used = true; }
    void reset() { used = false; }
};

struct RaycastResult {
    Ref<SceneObject> object;
    Ref<Graphic> graphic;
    Ref<Canvas> canvas;
    float distance = 0;
    glm::vec3 worldPosition{0.0f};
    glm::vec2 screenPosition{0.0f};
    int sortingOrder = 0;
    int depth = 0;
    bool isValid() const { return object.get() != nullptr; }
    void clear() { *this = RaycastResult{}; }
};

class PointerEventData : public BaseEventData {
public:
    using BaseEventData::BaseEventData;

    int pointerId = -1;
    MouseButton button = MouseButton::Left;
    glm::vec2 position{0.0f};  // screen pixels, origin bottom-left
    glm::vec2 delta{0.0f};
    glm::vec2 pressPosition{0.0f};
    glm::vec2 scrollDelta{0.0f};
    // When set, UI under canvases with a camera is hit along this ray
    // instead of the camera's ray through position.
    std::optional<render::Ray> worldRay;

    Ref<SceneObject> pointerEnter;
    Ref<SceneObject> pointerPress;
    Ref<SceneObject> rawPointerPress;
    Ref<SceneObject> lastPress;
    Ref<SceneObject> pointerDrag;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    std::vector<Ref<SceneObject>> hovered;

    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    double clickTime = 0;
    int clickCount = 0;

    bool isPointerMoving() const { return glm::dot(delta, delta) > 0.0f; }
};

}  // namespace engine::ui
