/*
 * Each frame turns one touch sample into UI pointer events. updateModule stores the touch and the
 * head-track index in static fields; process then works out the finger's movement, aims the
 * pointer, casts its ray and sends press, hover and drag events. That order matters, because
 * buildPointer refreshes the position, hit and delta that the later steps read. All steps share
 * one PointerEventData, whose press and drag fields carry over from frame to frame.
 */
#include "ar/VRControllerInputModule.h"

#include <cmath>

#include "app/Debug.h"
#include "ar/VCtrlRayCast.h"
#include "ar/VyrARController.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"
#include "service/VyrXRManager.h"
#include "engine/core/ProcessState.h"

namespace {
// Tests in one executable must each start from a fresh process's state.
[[maybe_unused]] const bool kVRControllerInputModuleResets =
    engine::ProcessState::onReset("VRControllerInputModule", [] { VRControllerInputModule::ResetShared(); });
}  // namespace

using VyrAR::ZorAction;
namespace ui = engine::ui;
namespace ev = engine::ui::events;

// Also drops replaced sources, so the next updateModule reads the AR client and the XR client
// again.
void VRControllerInputModule::ResetShared() {
    vyrAction = ZorAction::Up;
    HeadTrackIndex = -1;
    vyrTouchPos = {0.0f, 0.0f};
    mousePosition = lastmousePosition = deltaPosition = glm::vec2(0.0f);
    touchSource = nullptr;
    headTrackSource = nullptr;
}

void VRControllerInputModule::updateModule() {
    // The source writes vyrTouchPos in place. Before the AR client is initialised the default one
    // returns Up and leaves the position as it was.
    vyrAction = touchSource ? touchSource(vyrTouchPos)
                            : VyrAR::VyrARController::Instance().GetVirtualControllerTouch(vyrTouchPos);
    HeadTrackIndex = headTrackSource ? headTrackSource()
                                     : VyrSDK::VyrXRManager::Instance().UseXRClient().IsLockHeadTrack();
}

void VRControllerInputModule::process() {
    mousePosition = {vyrTouchPos[0], vyrTouchPos[1]};
    glm::vec2 d = mousePosition - lastmousePosition;
    // The dot product is a squared length, so this ignores moves under 0.00001. lastmousePosition
    // then stays put, which lets a very slow creep add up until it counts.
    if (glm::dot(d, d) < 1e-10f) {
        deltaPosition = {0.0f, 0.0f};
    } else {
        // A finger put down elsewhere jumps: that axis does not move.
        deltaPosition = {std::fabs(d.x) > offsetRange ? 0.0f : d.x, std::fabs(d.y) > offsetRange ? 0.0f : d.y};
        // Taken over even when the jump was rejected, so the next move is measured from the new
        // place: with offsetRange 100, x going 100 to 900 gives 0, then 900 to 905 gives 5.
        lastmousePosition = mousePosition;
    }
    isDoublePointerPressed = vyrAction == ZorAction::Pointer_Down || vyrAction == ZorAction::Pointer_Move;

    sendUpdateEventToSelectedObject();
    // Must come before the next line: it creates m_pointerEventData on the first frame and fills
    // in the raycast result.
    buildPointer();
    engine::SceneObject* root = m_pointerEventData->pointerCurrentRaycast.object.get();
    processTouchPress(root);
    handlePointerExitAndEnter(*m_pointerEventData, root);
    LogPointerOver(root);
    // Dragging runs only for Pointer_Down and Pointer_Move; a plain Move reaches the UI as hover
    // alone.
    if (isDoublePointerPressed) {
        processTouchDrag();
        // In the head-tracked view nothing stays hovered during the gesture; the next frame
        // without it enters the target again.
        if (HeadTrackIndex == 1) handlePointerExitAndEnter(*m_pointerEventData, nullptr);
    }
}

// For whoever aims without seeing the picture (a driver of the simulated
// glasses): each change of what the pointer is over, with its parent's name.
void VRControllerInputModule::LogPointerOver(engine::SceneObject* root) {
    // While logging is off lastOver_ is not updated, so switching it on reports the current target
    // if it differs from the last one logged.
    if (root == lastOver_.get() || !Tools::Debug::isEnableLog) return;
    lastOver_ = root;
    std::string name = "nothing";
    if (root) {
        name = root->name();
        if (engine::SceneObject* parent = root->parent()) name = parent->name() + "/" + name;
    }
    const glm::vec2 at = m_pointerEventData->position;
    Tools::Debug::Log("VRControllerInputModule==>pointer over " + name + " at (" + std::to_string(int(at.x)) + ", " +
                      std::to_string(int(at.y)) + ")");
}

void VRControllerInputModule::buildPointer() {
    if (!m_pointerEventData) m_pointerEventData = std::make_unique<ui::PointerEventData>(eventSystem());
    ui::PointerEventData& data = *m_pointerEventData;
    data.reset();
    data.eventSystem = eventSystem();
    engine::render::Camera* camera = engine::render::Camera::main(engine());

    engine::render::Ray ray;  // zero: hits nothing
    if (HeadTrackIndex == 0) {
        if (engine::SceneObject* pointer = VCtrlRayCast::VRayPointer.get()) {
            glm::vec3 at = pointer->transform().position();
            if (camera) data.position = glm::vec2(camera->worldToScreenPoint(at));
            glm::vec3 forward = pointer->transform().forward();
            ray.origin = at;
            // Normalising a vector of almost no length would divide by about zero, so such a
            // pointer gets a zero direction instead.
            ray.direction = glm::length(forward) < 0.00001f ? glm::vec3(0.0f) : glm::normalize(forward);
        }
    } else if (HeadTrackIndex == 1 && camera) {
        m_cameraCenter = glm::vec2(camera->pixelWidth(), camera->pixelHeight()) * 0.5f;
        // The offset builds up over the gesture and goes back to the centre when it ends. A delta
        // of 10 in a 0.02 s frame adds 10 * 0.02 * -100 = -20 pixels.
        if (isDoublePointerPressed) screenMoveOffset += deltaPosition * float(engine().time().deltaTime()) * -100.0f;
        else screenMoveOffset = {0.0f, 0.0f};
        data.position = m_cameraCenter + screenMoveOffset;
        ray = camera->screenPointToRay(data.position);
    }
    data.worldRay = ray;

    raycastCache_.clear();
    if (ui::EventSystem* system = eventSystem()) system->raycastAll(data, raycastCache_);
    data.pointerCurrentRaycast = findFirstRaycast(raycastCache_);

    glm::vec3 hitPoint = ray.point(data.pointerCurrentRaycast.distance);
    glm::vec3 moved = hitPoint - m_lastRaycastHitPoint;
    // delta.x holds the squared distance the hit point travelled since the last frame, and y stays
    // 0: a move of 0.2 units gives 0.04. processTouchDrag adds these values up against
    // dragThreshold.
    data.delta = {glm::dot(moved, moved), 0.0f};
    m_lastRaycastHitPoint = hitPoint;
    raycastCache_.clear();
}

// Down records the press and picks the click and drag targets, Move may cancel the tap, and Up
// sends the release events. canClick links the three.
void VRControllerInputModule::processTouchPress(engine::SceneObject* root) {
    ui::PointerEventData& data = *m_pointerEventData;
    const float now = float(engine().time().unscaledTime());
    if (vyrAction == ZorAction::Down) {
        canClick = true;
        timeTouchDown = now;
        data.eligibleForClick = true;
        data.delta = {0.0f, 0.0f};
        data.dragging = false;
        data.useDragThreshold = true;
        data.pressPosition = data.position;
        data.pointerPressRaycast = data.pointerCurrentRaycast;
        deselectIfSelectionChanged(root, data);
        engine::SceneObject* pressed = ev::executeHierarchy<ui::PointerDownHandler>(root,
                                                                                    [&](ui::PointerDownHandler& h) {
                                                                                        h.onPointerDown(data);
                                                                                    });
        // With no down handler in the hierarchy the click handler stands in, so that the release
        // can still compare it with what is under the pointer.
        if (!pressed) pressed = ev::getEventHandler<ui::PointerClickHandler>(root);
        data.pointerPress = pressed;
        m_pressedDistance = 0.0f;
        data.rawPointerPress = root;
        data.clickTime = now;
        // Chosen at the press, so the drag stays with this object even when the pointer leaves it.
        data.pointerDrag = ev::getEventHandler<ui::DragHandler>(root);
        if (engine::SceneObject* drag = data.pointerDrag.get())
            ev::execute<ui::InitializePotentialDragHandler>(drag, [&](ui::InitializePotentialDragHandler& h) {
                h.onInitializePotentialDrag(data);
            });
    } else if (vyrAction == ZorAction::Move && HeadTrackIndex == 0) {
        // A slide lasting past half a second is a cursor move, not a tap.
        if (now - timeTouchDown > 0.5f) canClick = false;
    } else if (vyrAction == ZorAction::Up && canClick) {
        // The action stays Up while no finger is down; clearing the flag makes the release run
        // once per press.
        canClick = false;
        timeTouchDown = now;
        engine::SceneObject* pressed = data.pointerPress.get();
        ev::execute<ui::PointerUpHandler>(pressed, [&](ui::PointerUpHandler& h) { h.onPointerUp(data); });
        engine::SceneObject* clickHandler = ev::getEventHandler<ui::PointerClickHandler>(root);
        // A click needs press and release to resolve to the same object, and eligibleForClick not
        // cleared by a drag. Otherwise a running drag is dropped on whatever is under the pointer.
        if (pressed && pressed == clickHandler && data.eligibleForClick) {
            ev::execute<ui::PointerClickHandler>(pressed, [&](ui::PointerClickHandler& h) { h.onPointerClick(data); });
        } else if (data.pointerDrag && data.dragging) {
            ev::executeHierarchy<ui::DropHandler>(root, [&](ui::DropHandler& h) { h.onDrop(data); });
        }
        data.eligibleForClick = false;
        data.pointerPress = nullptr;
        m_pressedDistance = 0.0f;
        data.rawPointerPress = nullptr;
        // The end of the drag comes after the drop, and the drag fields are cleared after both, so
        // both handlers still see the drag in the event data.
        if (engine::SceneObject* drag = data.pointerDrag.get(); drag && data.dragging)
            ev::execute<ui::EndDragHandler>(drag, [&](ui::EndDragHandler& h) { h.onEndDrag(data); });
        data.dragging = false;
        data.pointerDrag = nullptr;
        if (root != data.pointerEnter.get()) {
            handlePointerExitAndEnter(data, nullptr);
            handlePointerExitAndEnter(data, root);
        }
    }
}

void VRControllerInputModule::processTouchDrag() {
    ui::PointerEventData& data = *m_pointerEventData;
    engine::SceneObject* drag = data.pointerDrag.get();
    if (data.delta == glm::vec2(0.0f) || !drag) return;
    if (!data.dragging) {
        // Adds up squared steps until they pass the threshold: at 0.04 a frame and a threshold of
        // 0.1 the drag begins on the third frame, at 0.12.
        m_pressedDistance += data.delta.x;
        if (!(m_pressedDistance > dragThreshold)) return;
        ev::execute<ui::BeginDragHandler>(drag, [&](ui::BeginDragHandler& h) { h.onBeginDrag(data); });
        data.dragging = true;
    }
    // When the drag belongs to another object than the press, as with a button inside a scrolling
    // list, the pressed one gets its release now and can no longer be clicked.
    if (engine::SceneObject* pressed = data.pointerPress.get(); pressed != drag) {
        ev::execute<ui::PointerUpHandler>(pressed, [&](ui::PointerUpHandler& h) { h.onPointerUp(data); });
        data.eligibleForClick = false;
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
    }
    // Read again, since the handlers called above may have removed the object.
    if (engine::SceneObject* d = data.pointerDrag.get())
        ev::execute<ui::DragHandler>(d, [&](ui::DragHandler& h) { h.onDrag(data); });
}
