/*
 * Writes the queued key and touch records as compact JSON, with enums as numbers and keys in the
 * order of the assignments.
 */
#include "service/VyrEventData.h"

#include <nlohmann/json.hpp>

namespace VyrSDK {

namespace {
// Keeps a missing text apart from an empty one: nullopt becomes null, "" stays "".
nlohmann::ordered_json jsonText(const std::optional<std::string>& s) {
    return s ? nlohmann::ordered_json(*s) : nlohmann::ordered_json(nullptr);
}
}  // namespace

std::string VyrKeyEventData::ToJson() const {
    nlohmann::ordered_json j;
    j["enumMenuEvent"] = static_cast<std::int32_t>(enumMenuEvent);
    j["customValue"] = jsonText(customValue);
    j["json"] = jsonText(json);
    // Invalid UTF-8 in a text is replaced, where the default handler would throw.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string VyrTouchEventData::ToJson() const {
    nlohmann::ordered_json j;
    j["actor"] = actor;
    j["enumSlideEvent"] = static_cast<std::int32_t>(enumSlideEvent);
    j["startX"] = startX;
    j["startY"] = startY;
    j["endX"] = endX;
    j["endY"] = endY;
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace VyrSDK
