#pragma once
// The AR client's codes and the buffers one poll fills.
#include <cstdint>
#include <vector>

namespace VyrAR {

enum class ZorAction : std::int32_t { Down = 0, Up = 1, Move = 2, Pointer_Down = 3, Pointer_Up = 4, Pointer_Move = 5 };

enum class ZorKey : std::int32_t { Enter = 23, Back = 4, Home = 3, Switch = 110 };

// Sizes the library writes into.
inline constexpr std::size_t kZorKeyEventListSize = 512;

struct ZorHeadInfo {
    std::vector<float> quat;  // 4
    std::vector<float> pos;   // 3
};

struct ZorVCtrlInfo {
    std::vector<float> touchPos;             // 2
    std::vector<std::int32_t> rowState;      // 2: touch action, key state
    std::vector<std::int32_t> keyEventList;  // 512: (key code, action) pairs
    ZorAction touchAction = ZorAction::Up;
    std::int32_t keyState = 0;
};

struct ZorCtrlInfo {
    std::vector<float> quaternion;           // 4
    std::vector<float> position;             // 3
    std::vector<float> touchPos;             // 2
    std::vector<std::int32_t> rowState;      // 2
    std::vector<std::int32_t> keyEventList;  // 512
    ZorAction touchAction = ZorAction::Up;
    std::int32_t keyState = 0;
};

}  // namespace VyrAR
