#pragma once
// How the panels are shown: fixed in front of the wearer, or head-tracked in
// space. There is no 0: a mode read as 0 has not been decided yet.
#include <cstdint>
#include <string>

enum class EnumViewMode : std::int32_t { Fixed = 1, VR = 2 };

// "Fixed" or "VR"; "" for an undecided mode.
std::string ToString(EnumViewMode mode);
