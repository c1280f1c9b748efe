/*
 * Defines the key and touch records with their numeric codes. ToJson writes those codes as plain
 * integers, so renumbering a member changes the output.
 */
#pragma once
// The records the controller module queues, and their codes.
#include <cstdint>
#include <optional>
#include <string>

namespace VyrSDK {

enum class VyrXRKeyEvent : std::int32_t {
    NONE = 0,
    BACK = 1,
    UP = 2,
    DOWN = 3,
    LEFT = 4,
    RIGHT = 5,
    HOME = 6,
    ENTER = 7,
    CENTER = 8,
    LOCK_HEAD_TRACKER = 9,
    UN_LOCK_HEAD_TRACKER = 10,
    // Far outside the run 0 to 10, so the codes cannot serve as indexes into a dense table.
    CUSTOM = 100,
};

// One finger takes 0 to 5 and two fingers 6 to 11 in the same order, so a left slide is 1, 7 or
// 13. Three fingers end at 16, without a double tap.
enum class VyrXRTouch : std::int32_t {
    SINGLE_FINGER_MOVE = 0,
    SINGLE_FINGER_LEFT_SLIDE = 1,
    SINGLE_FINGER_RIGHT_SLIDE = 2,
    SINGLE_FINGER_UP_SLIDE = 3,
    SINGLE_FINGER_DOWN_SLIDE = 4,
    SINGLE_FINGER_DOUBLE_TAP = 5,
    DOUBLE_FINGER_MOVE = 6,
    DOUBLE_FINGER_LEFT_SLIDE = 7,
    DOUBLE_FINGER_RIGHT_SLIDE = 8,
    DOUBLE_FINGER_UP_SLIDE = 9,
    DOUBLE_FINGER_DOWN_SLIDE = 10,
    DOUBLE_FINGER_DOUBLE_TAP = 11,
    THREE_FINGER_MOVE = 12,
    THREE_FINGER_LEFT_SLIDE = 13,
    THREE_FINGER_RIGHT_SLIDE = 14,
    THREE_FINGER_UP_SLIDE = 15,
    THREE_FINGER_DOWN_SLIDE = 16,
};

// Texts may be null (std::nullopt), as the service sends them.
struct VyrKeyEventData {
    VyrXRKeyEvent enumMenuEvent = VyrXRKeyEvent::NONE;
    std::optional<std::string> customValue;
    std::optional<std::string> json;

    VyrKeyEventData() = default;
    VyrKeyEventData(VyrXRKeyEvent e, std::optional<std::string> custom, std::optional<std::string> body)
        : enumMenuEvent(e), customValue(std::move(custom)), json(std::move(body)) {}

    // {"enumMenuEvent":N,"customValue":S,"json":S}, nulls as null.
    std::string ToJson() const;
};

// There is no "none" code for touches: a default record reads as a one-finger move with all
// coordinates zero.
struct VyrTouchEventData {
    bool actor = false;
    VyrXRTouch enumSlideEvent = VyrXRTouch::SINGLE_FINGER_MOVE;
    float startX = 0, startY = 0, endX = 0, endY = 0;

    VyrTouchEventData() = default;
    VyrTouchEventData(bool a, VyrXRTouch slideEvent, float sx, float sy, float ex, float ey)
        : actor(a), enumSlideEvent(slideEvent), startX(sx), startY(sy), endX(ex), endY(ey) {}

    // The event goes out as its number: a two-finger double tap gives "enumSlideEvent":11.
    std::string ToJson() const;
};

}  // namespace VyrSDK
