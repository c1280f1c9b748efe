/*
 * Turns a view mode into its name, with an empty string for other values.
 */
#include "ar/EnumViewMode.h"

std::string ToString(EnumViewMode mode) {
    switch (mode) {
        case EnumViewMode::Fixed: return "Fixed";
        case EnumViewMode::VR: return "VR";
    }
    return "";
}
